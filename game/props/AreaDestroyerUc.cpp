#include "game/props/AreaDestroyerUc.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace shardshot {

namespace {
// The part model in charge of the object: an enemy part carries both damage models and the gun
// switches one of them off, so the blast goes to the first one switched on.
BlastTarget* EnabledBlastTarget(const SceneObject& object) {
  for (Component* c : object.GetComponents<Component>())
    if (auto* target = dynamic_cast<BlastTarget*>(c); target && c->Enabled() && !c->IsDestroyed()) return target;
  return nullptr;
}

// Boxes are props of their own folder; the blast only needs their "Destroy" operation.
Component* FindBox(const SceneObject& object) {
  for (const auto& c : object.Components())
    if (!c->IsDestroyed() && std::string_view(c->TypeName()) == "BoxUc") return c.get();
  return nullptr;
}
}  // namespace

void AreaDestroyerUc::Destroy(const Vec3& position, float radius, int damage,
                              DamageAnimationType damageAnimationType) {
  std::vector<Ref<Collider>> found;
  for (Collider* c : Physics::OverlapSphere(position, radius, Layers::All, MaxColliders)) found.push_back(MakeRef(c));
  // A hit can remove later colliders of the list (a dying enemy drops all its parts): skip those.
  for (const Ref<Collider>& ref : found) {
    Collider* collider = ref.Get();
    if (!collider) continue;
    SceneObject& target = collider->Object();
    if (BlastTarget* part = EnabledBlastTarget(target)) {
      part->Destroy(damage, damageAnimationType);
    } else if (Component* box = FindBox(target)) {
      box->Receive("Destroy", {});
    }
  }
  Object().GetEngine().Destroy(Object());
}

void AreaDestroyerUc::Blast(Engine& engine, const Vec3& position, float radius, int damage,
                            DamageAnimationType damageAnimationType) {
  SceneObject& object = engine.CreateObject(std::string(ObjectName));
  object.GetTransform().SetPosition(position);
  object.AddComponent<AreaDestroyerUc>().Destroy(position, radius, damage, damageAnimationType);
}

}  // namespace shardshot
