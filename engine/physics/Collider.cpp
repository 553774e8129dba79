/*
 * Ties a collider to the physics world for as long as it is enabled: enabling registers it, and
 * disabling or destroying unregisters it. While _world is set, a changed trigger flag or shape
 * marks the collider dirty there; otherwise only its own fields change.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

namespace {
std::atomic<uint64_t> g_nextCollider{1};
}

Collider::Collider() : _creationOrder(g_nextCollider++) {}

Collider::~Collider() = default;

void Collider::Describe(Fields& f) { f("isTrigger", _isTrigger); }

void Collider::Awake() { CheckAuthored(); }

void Collider::OnEnable() {
  if (PhysicsWorldImpl* world = PhysicsWorldImpl::For(*this)) world->Register(*this);
}

void Collider::OnDisable() {
  if (_world) _world->Unregister(*this);
}

void Collider::OnDestroy() {
  if (_world) _world->Unregister(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (_isTrigger == trigger) return;
  _isTrigger = trigger;
  if (_world) _world->MarkDirty(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  return HasObject() ? Object().GetComponentInParent<Rigidbody>() : nullptr;
}

void Collider::ShapeChanged() {
  // Set even outside a world, so that a change made while disabled is still on record when the
  // collider is registered.
  _shapeDirty = true;
  if (_world) _world->MarkDirty(*this);
}

void Collider::WarnField(std::string_view field, std::string_view fault) const {
  Log::Warning("{} on '{}': {} {}", TypeName(), HasObject() ? GetTransform().PathFromRoot() : "?", field, fault);
}

shardshot::Bounds Collider::LocalBoxToWorld(const Vec3& min, const Vec3& max) const {
  const Mat4& m = GetTransform().LocalToWorld();
  shardshot::Bounds out;
  // The bits of i pick the corner: 5 is binary 101 and gives max.x, min.y, max.z. All eight are
  // needed, because a rotation can make any of them the outermost.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    Vec3 p(m * Vec4(corner, 1));
    if (i == 0) out = {p, p};
    out.Encapsulate(p);
  }
  return out;
}

}  // namespace shardshot
