/*
 * Breaks a shield apart tile by tile around the points where Destroy is called. Tiles in reach are
 * sorted by tag into an inner and an outer group, and the outer ones go first. Once at most one
 * outer tile is in reach, the inner ones are released and the shield itself may drop through Fall,
 * which also removes this component.
 */
#include "game/enemies/ShieldUc.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void ShieldUc::Describe(Fields& f) {
  f("radius", radius, Above(0, 100));
  f("layerMask", layerMask);
  f("mainObject", mainObject);
  f("enemyAnimator", enemyAnimator);
  f("particles", particles);
}

void ShieldUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (layerMask.bits == 0) errors.Add(file, at + "layerMask", "names no layer to find the tiles on");
}

void ShieldUc::Start() {
  _collider = MakeRef(GetComponent<Collider>());
  _rigidbody = MakeRef(GetComponent<Rigidbody>());
}

void ShieldUc::Destroy(const Vec3& point) {
  Engine& engine = Object().GetEngine();
  if (!particles.Empty())
    if (auto effect = Resources::Current().Load(particles)) effect->Instantiate(engine, point, math::Identity());

  std::vector<Collider*> inner, outer;
  // Tiles can be triggers until SetPhysic makes them solid, so the query has to include triggers.
  for (Collider* c : Physics::OverlapSphere(point, radius, layerMask.bits, TileLimit, QueryTriggers::Collide)) {
    if (!c->HasObject()) continue;
    // Only this shield's own tiles: another shield may stand close by.
    if (!c->GetTransform().IsChildOf(GetTransform())) continue;
    if (c->Object().CompareTag(LAYER1)) inner.push_back(c);
    else if (c->Object().CompareTag(LAYER2)) outer.push_back(c);
  }
  // Three outer and two inner tiles in reach: the three go and the inner two stay. One outer and
  // two inner: the inner two go and the outer one stays attached.
  if (outer.size() > 1) {
    for (Collider* tile : outer) SetPhysic(*tile);
    return;
  }
  for (Collider* tile : inner) SetPhysic(*tile);
  Rigidbody* main = mainObject.Get();
  // A main body that is still kinematic keeps the shield up; with none set, or one already
  // released to physics, it falls.
  if (main && main->IsKinematic()) return;
  Fall();
}

void ShieldUc::SetPhysic(Collider& tile) {
  SceneObject& object = tile.Object();
  if (auto* body = object.GetComponent<Rigidbody>()) body->SetIsKinematic(false);
  tile.SetIsTrigger(false);
  object.SetLayer(Layers::Debris);
  // Once detached, the tile fails the IsChildOf test in Destroy, so a later hit cannot release or
  // count it again.
  object.GetTransform().SetParent(nullptr, true);
  object.GetEngine().Destroy(object, TileLifetime);
  ++PlayStats::Current().shieldTilesReleased;
}

void ShieldUc::Fall() {
  GetTransform().SetParent(nullptr, true);
  Object().SetLayer(Layers::Debris);
  if (Collider* own = _collider.Get()) own->SetIsTrigger(false);
  if (Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(false);
  if (AnimController* animator = enemyAnimator.Get()) animator->SetTrigger(ShieldKey);
  ++PlayStats::Current().shieldsFallen;
  // Kept last because the component removes itself here; no member may be used afterwards, and
  // Destroy ends right after calling Fall.
  Object().RemoveComponent(*this);
}

}  // namespace shardshot
