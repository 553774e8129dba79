/*
 * Turns a live object into nested JSON, calling itself for each child; component fields come from
 * the same Describe that templates use.
 */
#include "engine/core/Dump.h"

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"

namespace shardshot {

nlohmann::json DumpTree(const SceneObject& object) {
  const Transform& t = object.GetTransform();
  Vec3 p = t.LocalPosition();
  Vec3 e = t.LocalEulerAngles();
  Vec3 s = t.LocalScale();
  nlohmann::json j = {{"name", object.Name()},
                      {"tag", object.Tag()},
                      {"layer", object.Layer()},
                      {"active", object.ActiveSelf()},
                      {"position", {p.x, p.y, p.z}},
                      {"rotation", {e.x, e.y, e.z}},
                      {"scale", {s.x, s.y, s.z}}};
  nlohmann::json components = nlohmann::json::array();
  for (const auto& c : object.Components()) {
    // A destroyed component stays in its object's list until Engine::ApplyDestroys erases it, so
    // it has to be passed over here.
    if (c->IsDestroyed()) continue;
    nlohmann::json fields = nlohmann::json::object();
    Fields out(fields);
    c->Describe(out);
    fields["type"] = c->TypeName();
    components.push_back(std::move(fields));
  }
  // Empty lists are left out: an object with no components and no children ends with its scale and
  // has neither key.
  if (!components.empty()) j["components"] = std::move(components);
  nlohmann::json children = nlohmann::json::array();
  for (const Transform* child : t.Children()) children.push_back(DumpTree(child->Object()));
  if (!children.empty()) j["children"] = std::move(children);
  return j;
}

}  // namespace shardshot
