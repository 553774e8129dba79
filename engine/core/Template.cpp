/*
 * Turns content JSON into trees of template nodes, checks them, and builds live scene objects from
 * them. Parsing starts a node from a nested template or a builder where one is named, then lays
 * the node's own keys over it and applies patches last. Validation creates throwaway components to
 * read their fields and look up their references. Instantiating works in two passes inside an
 * engine batch: first the objects and components are created and their references queued, then the
 * references are bound, before the batch ends. Faults are collected in a ContentErrors rather than
 * thrown.
 */
#include "engine/core/Template.h"

#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace shardshot {

ComponentSpec& TemplateNode::Add(std::string type, nlohmann::json fields) {
  ComponentSpec spec;
  spec.type = std::move(type);
  spec.fields = std::move(fields);
  // The index is taken before the push, so it is the new component's own position: the first one
  // added to a node at "children[1]" gets "children[1].components[0]", and on a node with an empty
  // path just "components[0]".
  spec.jsonPath = (jsonPath.empty() ? "" : jsonPath + ".") + "components[" + std::to_string(components.size()) + "]";
  components.push_back(std::move(spec));
  return components.back();
}

TemplateNode& TemplateNode::AddChild(std::string childName) {
  TemplateNode child;
  child.name = std::move(childName);
  // The child inherits the source so that faults found in it later name the same file as its
  // parent.
  child.source = source;
  child.jsonPath = (jsonPath.empty() ? "" : jsonPath + ".") + "children[" + std::to_string(children.size()) + "]";
  children.push_back(std::move(child));
  return children.back();
}

Template::Template(TemplateNode root, std::string source) : _source(std::move(source)), _root(std::move(root)) {
  // Marks where reference paths start. The mark stays on the node when this tree is copied into
  // another template, so its inner references keep resolving from here.
  _root.refRoot = true;
}

// ---- parsing -------------------------------------------------------------------------------

namespace {

std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

std::map<std::string, TemplateBuilders::Builder, std::less<>>& BuilderMap() {
  // Built on first use, so a builder can be registered from another file's static initializer,
  // whatever order those run in.
  static std::map<std::string, TemplateBuilders::Builder, std::less<>> builders;
  return builders;
}

// The pose and naming keys of a node, read with the same field reader as components.
struct NodeHeader {
  // ParseTemplateNode fills these members by position with brace initialization, so their order
  // here must match the list there.
  std::string name;
  std::string tag;
  bool active = true;
  Vec3 position{0};
  Quat rotation = math::Identity();
  Vec3 scale{1};
  void Describe(Fields& f) {
    f("name", name);
    f("tag", tag);
    f("active", active);
    f("position", position, Between(-100000, 100000));
    f("rotation", rotation, Between(-360, 360));
    f("scale", scale, Above(0, 1000));
  }
};

const TemplateNode* FindChild(const TemplateNode& node, std::string_view name) {
  // The first match wins: among siblings that share a name, only the earliest can be reached by a
  // path.
  for (const auto& c : node.children)
    if (c.name == name) return &c;
  return nullptr;
}

const TemplateNode* FindNodePath(const TemplateNode& from, std::string_view path) {
  const TemplateNode* n = &from;
  // Takes one segment per turn and skips empty and "." segments, so "Arm/./Gun" and "Arm//Gun"
  // both lead to Gun under Arm. An empty path names the starting node itself. There is no step
  // upward; ".." is looked up as an ordinary child name.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    n = FindChild(*n, part);
    if (!n) return nullptr;
  }
  return n;
}

TemplateNode* FindNodePath(TemplateNode& from, std::string_view path) {
  // Casting const away is valid because the caller's tree was passed in as non-const.
  return const_cast<TemplateNode*>(FindNodePath(static_cast<const TemplateNode&>(from), path));
}

}  // namespace

// Registering a name again replaces the earlier builder.
void TemplateBuilders::Add(std::string name, Builder builder) { BuilderMap()[std::move(name)] = std::move(builder); }

const TemplateBuilders::Builder* TemplateBuilders::Find(std::string_view name) {
  auto it = BuilderMap().find(name);
  return it == BuilderMap().end() ? nullptr : &it->second;
}

TemplateNode ParseTemplateNode(const nlohmann::json& j, const std::string& file, const std::string& path,
                               ContentErrors& errors,
                               const std::function<std::shared_ptr<const Template>(const std::string&)>& loadTemplate,
                               const ComponentRegistry& registry) {
  // A fault is added to errors and parsing carries on with what is usable, so one load can report
  // several faults. The returned node may therefore be incomplete, and the caller has to look at
  // errors before using it.
  TemplateNode node;
  node.source = file;
  node.jsonPath = path;
  if (!j.is_object()) {
    errors.Add(file, path, "expected an object describing a scene object");
    return node;
  }

  // When both keys are present, "template" wins and "builder" is not looked at.
  if (auto t = j.find("template"); t != j.end()) {
    if (!t->is_string()) {
      errors.Add(file, Join(path, "template"), "expected a template name");
    } else if (auto nested = loadTemplate(t->get<std::string>())) {
      // Copies the whole nested tree, because the loaded template is shared and const while the
      // keys below go on to change this node. Components and children listed here are appended to
      // the inherited ones.
      node = nested->Root();
      node.refRoot = true;
    } else {
      errors.Add(file, Join(path, "template"), "template '" + t->get<std::string>() + "' could not be loaded");
    }
  } else if (auto b = j.find("builder"); b != j.end()) {
    const TemplateBuilders::Builder* builder = b->is_string() ? TemplateBuilders::Find(b->get<std::string>()) : nullptr;
    if (!builder) {
      errors.Add(file, Join(path, "builder"), "unknown builder " + b->dump());
    } else {
      // A static object gives the conditional below an lvalue to refer to, so neither the params
      // nor the empty default is copied.
      static const nlohmann::json kEmpty = nlohmann::json::object();
      auto p = j.find("params");
      node = (*builder)(p == j.end() ? kEmpty : *p, file, Join(path, "params"), errors);
      node.refRoot = true;
      // Messages about what the builder made name the file that asked for it.
      std::function<void(TemplateNode&)> claim = [&](TemplateNode& n) {
        // Only empty sources are filled in, so a node for which the builder named a file keeps it.
        if (n.source.empty()) n.source = file;
        for (auto& c : n.children) claim(c);
      };
      claim(node);
    }
  }
  // The header starts from what the template or builder left in the node, not from plain defaults,
  // so that a node can override the position of a template and keep its other values.
  NodeHeader h{node.name, node.tag, node.active, node.position, node.rotation, node.scale};
  Fields f(j, file, path, errors);
  h.Describe(f);
  // These keys are handled by the code around this call instead of by NodeHeader, so the field
  // reader has to be told of them.
  f.Finish({"layer", "components", "children", "template", "builder", "params", "patches"});
  node.name = h.name;
  node.tag = h.tag.empty() ? "Untagged" : h.tag;
  node.active = h.active;
  node.position = h.position;
  node.rotation = h.rotation;
  node.scale = h.scale;

  if (auto l = j.find("layer"); l != j.end()) {
    // Only JSON integers pass here. A value such as 3.0 is stored as a floating-point number,
    // fails this test and the name test, and is reported; the layer then stays as inherited.
    if (l->is_number_integer() && l->get<int>() >= 0 && l->get<int>() < Layers::Count) {
      node.layer = l->get<int>();
    } else if (auto named = l->is_string() ? Layers::FromName(l->get<std::string>()) : std::nullopt) {
      node.layer = *named;
    } else {
      errors.Add(file, Join(path, "layer"), "expected a layer number from 0 to 31 or a layer name");
    }
  }

  if (auto cs = j.find("components"); cs != j.end()) {
    if (!cs->is_array()) {
      errors.Add(file, Join(path, "components"), "expected a list");
    } else {
      for (size_t i = 0; i < cs->size(); ++i) {
        const auto& c = (*cs)[i];
        std::string cpath = Join(path, "components[" + std::to_string(i) + "]");
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          errors.Add(file, cpath, "expected an object with a \"type\"");
          // A bad entry is dropped and the loop goes on, so faults in later entries are reported
          // in the same run.
          continue;
        }
        std::string type = c["type"].get<std::string>();
        if (!registry.Has(type)) {
          errors.Add(file, cpath + ".type", "unknown component type '" + type + "'");
          continue;
        }
        ComponentSpec spec;
        spec.type = type;
        spec.fields = c;
        // The type has served its purpose, and the remaining keys are what the component's
        // Describe reads.
        spec.fields.erase("type");
        // The index is the position in this JSON list, not in node.components. If the nested
        // template brought two components, the first one listed here lands third but is still
        // called "components[0]", which is where the author will find it.
        spec.jsonPath = cpath;
        node.components.push_back(std::move(spec));
      }
    }
  }

  if (auto ch = j.find("children"); ch != j.end()) {
    if (!ch->is_array()) {
      errors.Add(file, Join(path, "children"), "expected a list");
    } else {
      for (size_t i = 0; i < ch->size(); ++i)
        node.children.push_back(ParseTemplateNode((*ch)[i], file, Join(path, "children[" + std::to_string(i) + "]"),
                                                  errors, loadTemplate, registry));
    }
  }

  // Patches reach into a nested template's or a builder's tree: each names a descendant by path
  // and gives it a tag, a layer, more components or more children.
  if (auto ps = j.find("patches"); ps != j.end()) {
    if (!ps->is_array()) {
      errors.Add(file, Join(path, "patches"), "expected a list");
    } else {
      // Patches run after the children are in place and one after another, so they can reach
      // children listed in this node as well as objects added by an earlier patch. If the first
      // adds "Gun" under "Arm", the second may name "Arm/Gun".
      for (size_t i = 0; i < ps->size(); ++i) {
        const auto& patch = (*ps)[i];
        std::string ppath = Join(path, "patches[" + std::to_string(i) + "]");
        auto at = patch.is_object() ? patch.find("path") : patch.end();
        if (at == patch.end() || !at->is_string()) {
          errors.Add(file, ppath, "expected an object with a \"path\"");
          continue;
        }
        TemplateNode* target = FindNodePath(node, at->get<std::string>());
        if (!target) {
          errors.Add(file, Join(ppath, "path"), "'" + at->get<std::string>() + "' names no object of the tree");
          continue;
        }
        // The patch body is parsed as an ordinary node, so its components and children follow the
        // same rules, nested templates included. The path is removed because it is not a node key.
        // The target's name is put in, and the parsed name is never copied back, so a patch does
        // not rename its target.
        nlohmann::json body = patch;
        body.erase("path");
        body["name"] = target->name;
        TemplateNode added = ParseTemplateNode(body, file, ppath, errors, loadTemplate, registry);
        // The parsed node holds defaults for keys the patch left out, such as the tag "Untagged".
        // Testing the patch itself keeps one that only adds a component from resetting the
        // target's tag, layer or active flag.
        if (patch.contains("tag")) target->tag = added.tag;
        if (patch.contains("layer")) target->layer = added.layer;
        if (patch.contains("active")) target->active = added.active;
        for (auto& c : added.components) target->components.push_back(std::move(c));
        for (auto& c : added.children) target->children.push_back(std::move(c));
      }
    }
  }
  return node;
}

namespace {
// A new component of the authored type with its fields read; null for an unknown type.
// Its references are collected in `refs`.
std::shared_ptr<Component> ReadSpec(const ComponentRegistry& registry, const ComponentSpec& spec,
                                    const TemplateNode& node, ContentErrors& errors, std::vector<PendingRef>& refs) {
  // Validation and instantiation both come through here, so a component's Describe is the single
  // definition of its fields for checking and for building.
  auto c = registry.Create(spec.type);
  if (!c) {
    errors.Add(node.source, spec.jsonPath + ".type", "unknown component type '" + spec.type + "'");
    return nullptr;
  }
  Fields f(spec.fields, node.source, spec.jsonPath, errors, &refs);
  c->Describe(f);
  f.Finish();
  return c;
}

void ValidateNode(const TemplateNode& node, const TemplateNode& refRoot, ContentErrors& errors,
                  const ComponentRegistry& registry) {
  // References resolve from the nearest enclosing node marked refRoot. Inside a nested template
  // that is the template's own root, so the same file resolves alike wherever it is included.
  const TemplateNode& root = node.refRoot ? node : refRoot;
  for (const auto& spec : node.components) {
    std::vector<PendingRef> refs;
    auto component = ReadSpec(registry, spec, node, errors, refs);
    // ReadSpec has already reported the unknown type.
    if (!component) continue;
    component->CheckContent(errors, node.source, spec.jsonPath);
    // Only the path is checked here. Whether the object found can satisfy the reference is known
    // when bind runs on a live object in ResolveAll.
    for (const auto& r : refs)
      if (!FindNodePath(root, r.path))
        errors.Add(node.source, r.jsonPath, "reference '" + r.path + "' names no object in the template");
  }
  for (const auto& child : node.children) ValidateNode(child, root, errors, registry);
}
}  // namespace

void ValidateTemplate(const TemplateNode& root, ContentErrors& errors, const ComponentRegistry& registry,
                      bool sceneRoot) {
  // InstantiateScene builds only the root's children, so a component on the root would never come
  // to life.
  if (sceneRoot && !root.components.empty())
    errors.Add(root.source, "components", "a scene's root holds only children");
  ValidateNode(root, root, errors, registry);
}

// ---- instantiating -------------------------------------------------------------------------

namespace {

struct InstanceBuilder {
  explicit InstanceBuilder(Engine& e) : engine(e) {}
  Engine& engine;
  // Shared by the whole build, so that ResolveAll logs field faults and reference faults together.
  ContentErrors errors;
  struct Waiting {
    SceneObject* root;  // null: resolve from the scene's roots
    PendingRef ref;
    std::string file;
  };
  // References wait here until the whole tree exists, since one may point to an object that is
  // built later, such as a following sibling.
  std::vector<Waiting> refs;
  std::vector<SceneObject*> sceneRoots;

  SceneObject& Build(const TemplateNode& node, Transform* parent, SceneObject* refRoot, bool sceneLevel) {
    SceneObject& obj = engine.CreateObject(node.name, parent);
    obj.SetTag(node.tag);
    obj.SetLayer(node.layer);
    obj.GetTransform().SetLocalPose(node.position, node.rotation);
    obj.GetTransform().SetLocalScale(node.scale);
    if (node.refRoot) refRoot = &obj;  // a nested template resolves from its own root, even in a scene
    if (!refRoot && !sceneLevel) refRoot = &obj;
    for (const auto& spec : node.components) {
      std::vector<PendingRef> found;
      auto c = ReadSpec(ComponentRegistry::Global(), spec, node, errors, found);
      if (!c) continue;
      // Runs after the fields are read, so it can adjust authored values, and before the component
      // is attached to its object.
      if (spec.init) spec.init(*c);
      obj.AddComponent(std::move(c));
      for (auto& r : found) refs.push_back({refRoot, std::move(r), node.source});
    }
    for (const auto& child : node.children) Build(child, &obj.GetTransform(), refRoot, false);
    // An object starts with its own flag on, so an inactive node is switched off here, once its
    // components and children are attached. SetActive carries the change down through the subtree.
    if (!node.active) obj.SetActive(false);
    return obj;
  }

  SceneObject* Resolve(SceneObject* root, std::string_view path) {
    if (root) {
      Transform* t = root->GetTransform().Find(path);
      return t ? &t->Object() : nullptr;
    }
    // Without a root object, the first segment picks a scene root by name and the rest is searched
    // below it: "Player/Gun" gives first "Player" and rest "Gun", while "Player" alone leaves rest
    // empty.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (SceneObject* r : sceneRoots)
      if (r->Name() == first) {
        Transform* t = r->GetTransform().Find(rest);
        // The first root with the name decides; a second root of the same name is not tried when
        // the search below this one fails.
        return t ? &t->Object() : nullptr;
      }
    return nullptr;
  }

  void ResolveAll() {
    for (auto& w : refs) {
      SceneObject* target = Resolve(w.root, w.ref.path);
      // A reference that cannot be resolved is reported and left unbound, and the object is still
      // created.
      if (!target) {
        errors.Add(w.file, w.ref.jsonPath, "reference '" + w.ref.path + "' names no object");
      } else if (!w.ref.bind(*target)) {
        errors.Add(w.file, w.ref.jsonPath, "'" + w.ref.path + "' has no " + w.ref.wants.substr(2));
      }
    }
    errors.LogAll();
  }
};

}  // namespace

SceneObject& Template::Instantiate(Engine& engine, Transform* parent) const {
  engine.StartBatch();
  InstanceBuilder b(engine);
  SceneObject& root = b.Build(_root, parent, nullptr, false);
  // Must come before EndBatch, so that components find their references bound when the batch ends
  // and they wake.
  b.ResolveAll();
  engine.EndBatch(root);
  return root;
}

SceneObject& Template::Instantiate(Engine& engine, const Vec3& position, const Quat& rotation, Transform* parent) const {
  engine.StartBatch();
  InstanceBuilder b(engine);
  SceneObject& root = b.Build(_root, parent, nullptr, false);
  // Replaces the position and rotation that Build took from the template; the authored scale
  // stays. It is done inside the batch, so components wake with the object already in place.
  root.GetTransform().SetPositionAndRotation(position, rotation);
  b.ResolveAll();
  engine.EndBatch(root);
  return root;
}

std::vector<SceneObject*> Template::InstantiateScene(Engine& engine) const {
  InstanceBuilder b(engine);
  engine.StartBatch();
  // The scene's root node is only a container: its children become objects without a parent. The
  // list must be complete before ResolveAll, which searches it by name.
  for (const auto& child : _root.children) b.sceneRoots.push_back(&b.Build(child, nullptr, nullptr, true));
  b.ResolveAll();
  // Every object of the scene exists before any of them wakes.
  engine.EndBatch(b.sceneRoots);
  return b.sceneRoots;
}

const TemplateNode* Template::FindNode(std::string_view path) const { return FindNodePath(_root, path); }

const ComponentSpec* Template::FindComponent(std::string_view type, std::string_view path) const {
  const TemplateNode* n = FindNode(path);
  if (!n) return nullptr;
  // Returns the first component of that type on the node; later ones of the same type are not
  // reachable this way.
  for (const auto& c : n->components)
    if (c.type == type) return &c;
  return nullptr;
}

void Template::ReadInto(const ComponentSpec& spec, Component& c) const {
  ContentErrors errors;
  // No list is passed for references, so this call queues none for binding. Reading the fields and
  // then running init keeps the order used when a template is instantiated, and faults are logged
  // without stopping the caller.
  Fields f(spec.fields, _source, spec.jsonPath, errors, nullptr);
  c.Describe(f);
  f.Finish();
  if (spec.init) spec.init(c);
  errors.LogAll();
}

}  // namespace shardshot
