#pragma once
// Templates: validated descriptions of object trees (objects, components with field values,
// children), read from JSON or made by named builders in code. Instantiating a template builds
// a fresh live tree; references inside it are relative paths ("Body/Head") resolved in the new
// instance. Data can be read from a template without instantiating it.
//
// A node in JSON:
//   { "name": "Enemy", "tag": "Enemy", "layer": 12 or "Enemy", "active": true,
//     "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//     "components": [ { "type": "EnemyUc", "speed": 2, "head": "Body/Head" } ],
//     "children": [ ...nodes... ] }
// A node may instead stand for another template, { "template": "props/Barrel", ... }, or for a
// builder's output, { "builder": "VoxelHumanoid", "params": {...}, ... }; the other keys then
// override the name, tag, layer, pose and add components and children. "patches" reach further in:
//   "patches": [ { "path": "Puppet/Hips/Chest/Head", "tag": "Enemy", "components": [ ... ] } ]
// gives a descendant of the nested tree a tag, a layer, an active flag, components or children.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace shardshot {

class Component;
class Engine;
class SceneObject;
class Transform;
class ComponentRegistry;

struct ComponentSpec {
  std::string type;
  nlohmann::json fields = nlohmann::json::object();
  std::string jsonPath;  // where it was authored, for messages
  /// Values a builder sets in code after the fields (meshes, generated data).
  std::function<void(Component&)> init;
};

struct TemplateNode {
  std::string name = "Object";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0};
  Quat rotation = math::Identity();
  Vec3 scale{1};
  std::vector<ComponentSpec> components;
  std::vector<TemplateNode> children;
  std::string source;    // file (or builder) the node came from
  std::string jsonPath;  // for messages
  bool refRoot = false;  // references below resolve from here (a template's own root)

  /// Appends a component of this type with these field values.
  ComponentSpec& Add(std::string type, nlohmann::json fields = nlohmann::json::object());
  TemplateNode& AddChild(std::string name);
};

class Template {
 public:
  Template() = default;
  explicit Template(TemplateNode root, std::string source);

  const std::string& Source() const { return _source; }
  const TemplateNode& Root() const { return _root; }
  TemplateNode& Root() { return _root; }

  /// Builds a live copy under `parent` (or as a root) with the template's own pose.
  SceneObject& Instantiate(Engine& engine, Transform* parent = nullptr) const;
  /// Builds a live copy placed at a world position and rotation.
  SceneObject& Instantiate(Engine& engine, const Vec3& position, const Quat& rotation,
                           Transform* parent = nullptr) const;
  /// Builds the root's children as root objects (a scene); references resolve from the scene.
  std::vector<SceneObject*> InstantiateScene(Engine& engine) const;

  /// The node at a relative path ("" is the root), or null.
  const TemplateNode* FindNode(std::string_view path) const;
  /// The first component spec of a type on the node at `path`, or null.
  const ComponentSpec* FindComponent(std::string_view type, std::string_view path = "") const;
  /// Reads a component's fields into a standalone T without building the tree (references stay
  /// unset). Returns null if the node has no such component.
  template <typename T>
  std::shared_ptr<T> ReadComponent(std::string_view path = "") const {
    const ComponentSpec* spec = FindComponent(T::kTypeName, path);
    if (!spec) return nullptr;
    auto c = std::make_shared<T>();
    ReadInto(*spec, *c);
    return c;
  }

 private:
  void ReadInto(const ComponentSpec& spec, Component& c) const;
  std::string _source;
  TemplateNode _root;
};

/// Named builders of procedural templates (voxel humanoids, guns, props), parameterised from JSON.
class TemplateBuilders {
 public:
  using Builder = std::function<TemplateNode(const nlohmann::json& params, const std::string& file,
                                             const std::string& path, ContentErrors& errors)>;
  static void Add(std::string name, Builder builder);
  static const Builder* Find(std::string_view name);
};

/// Turns a JSON node into a template node, expanding nested templates and builders; faults go to
/// `errors`. `loadTemplate` finds nested templates by name.
TemplateNode ParseTemplateNode(const nlohmann::json& j, const std::string& file, const std::string& path,
                               ContentErrors& errors,
                               const std::function<std::shared_ptr<const Template>(const std::string&)>& loadTemplate,
                               const ComponentRegistry& registry);

/// Checks every component's fields and every reference path of a parsed tree.
void ValidateTemplate(const TemplateNode& root, ContentErrors& errors, const ComponentRegistry& registry,
                      bool sceneRoot = false);

}  // namespace shardshot
