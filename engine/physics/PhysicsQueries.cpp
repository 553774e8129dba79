// Raycasts and overlaps against the Bullet world: what a query may see, and the order it answers in.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace shardshot {

namespace {

// The rotation that turns direction u onto direction v (both unit length).
Quat FromTo(const Vec3& u, const Vec3& v) {
  // For an angle t between u and v, d is cos t and the cross product has length sin t, so (1 + d,
  // c) points the same way as the quaternion of t. From (0, 1, 0) to (1, 0, 0), d is 0 and c is
  // (0, 0, -1), which normalizes to a quarter turn about -z.
  float d = glm::dot(u, v);
  // For opposite directions 1 + d and the cross product both shrink to zero and leave nothing to
  // normalize. A half turn about an axis perpendicular to u does it instead; for math::Up, which
  // OverlapCapsule passes, that is math::Right.
  if (d < -0.999999f) return math::AngleAxis(180, std::abs(u.x) < 0.9f ? math::Right : math::Forward);
  Vec3 c = glm::cross(u, v);
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

// What a query may see of a collision object: registered, with a shape, a trigger only when
// asked, and on a layer of the mask (for a body, the layer of any of its colliders).
bool QueryMaySee(const PhysicsProxy* proxy, unsigned mask, bool triggers) {
  if (!proxy || !proxy->id) return false;
  if (proxy->trigger && !triggers) return false;
  if (proxy->collider) return (LayerBit(proxy->collider->Object().Layer()) & mask) != 0;
  if (!proxy->body) return false;
  // One matching collider lets the whole compound body through; the collectors test the layer
  // again on the collider really hit.
  for (const Collider* c : proxy->body->Colliders())
    if (LayerBit(c->Object().Layer()) & mask) return true;
  return false;
}

// Gathers the hits of Bullet's ray test. Without `all` it holds at most one, the nearest so far;
// with `all` it keeps every accepted hit, and CastRay sorts them and drops repeats.
struct RayCollector : btCollisionWorld::RayResultCallback {
  struct Hit {
    Collider* collider;
    float fraction;
    btVector3 normal;
  };
  unsigned mask;
  bool triggers;
  bool all;
  std::vector<Hit> hits;

  RayCollector(unsigned mask, bool triggers, bool all) : mask(mask), triggers(triggers), all(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryMaySee(ProxyOf(proxy), mask, triggers); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const PhysicsProxy* proxy = ProxyOf(r.m_collisionObject);
    // For a convex child of a compound shape, Bullet gives the child's index in the triangle
    // field.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = proxy ? ColliderAt(*proxy, child) : nullptr;
    // The closest fraction stays as it was, so a rejected part does not hide what lies behind it.
    if (!c || !(LayerBit(c->Object().Layer()) & mask)) return m_closestHitFraction;
    // A normal is a direction, so only the object's rotation is applied, not its position.
    btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      hits.push_back({c, r.m_hitFraction, normal});
      return m_closestHitFraction;  // keep going to the end of the ray
    }
    // Lowering m_closestHitFraction shortens the ray for the rest of the test, so Bullet can pass
    // over what lies farther away.
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hits.assign(1, {c, r.m_hitFraction, normal});
    }
    return m_closestHitFraction;
  }
};

// Collects the colliders that touch the probe. Each contact point adds an entry, so one collider
// can appear several times until Overlap removes the repeats.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe;
  unsigned mask;
  bool triggers;
  std::vector<Collider*> found;

  OverlapCollector(const btCollisionObject* probe, unsigned mask, bool triggers)
      : probe(probe), mask(mask), triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryMaySee(ProxyOf(proxy), mask, triggers); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet can also report points where the shapes are still slightly apart. A positive distance
    // is such a gap; exactly 0 counts as touching.
    if (cp.getDistance() > 0) return 0;
    // The probe may come as either of the two objects, so it is recognized by its address.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
    // Every collider's shape points back at it, also inside a body's compound shape.
    auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
    if (c && (LayerBit(c->Object().Layer()) & mask)) found.push_back(c);
    return 0;
  }
};

}  // namespace

bool PhysicsWorldImpl::WantsTriggers(QueryTriggers t) const {
  return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && _queriesHitTriggers);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                unsigned layerMask, QueryTriggers triggers) {
  auto hits = _impl->CastRay(origin, direction, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 unsigned layerMask, QueryTriggers triggers) {
  return _impl->CastRay(origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<RaycastHit> PhysicsWorldImpl::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                              unsigned layerMask, QueryTriggers triggers, bool all) {
  Flush();
  Vec3 dir = math::SafeNormalize(direction);
  // Written as !(maxDistance > 0) so that NaN is turned away too. An infinite distance passes and
  // is cut down by the clipping below.
  if (dir == Vec3(0) || !(maxDistance > 0) || _bt->world.getNumCollisionObjects() == 0) return {};
  // Clip the ray to the box around everything, so that a ray of unlimited length keeps its precision.
  btVector3 worldMin, worldMax;
  _bt->broadphase.getBroadphaseAabb(worldMin, worldMax);
  // Each axis narrows the stretch of ray inside the box. From the origin along +x, with a world
  // from x = 10 to 20 around that line, the widened bounds are 9 and 21, so enter is 9 and leave
  // is 21 even when maxDistance is infinite.
  float enter = 0, leave = maxDistance;
  for (int axis = 0; axis < 3; ++axis) {
    float lo = worldMin[axis] - 1, hi = worldMax[axis] + 1;
    // A ray parallel to this pair of planes would divide by almost zero. It either runs between
    // them for its whole length or misses the box.
    if (std::abs(dir[axis]) < 1e-12f) {
      if (origin[axis] < lo || origin[axis] > hi) return {};
      continue;
    }
    float t0 = (lo - origin[axis]) / dir[axis], t1 = (hi - origin[axis]) / dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  // The stretches do not overlap: the ray misses the box, or the box is behind the origin or
  // beyond maxDistance.
  if (enter > leave) return {};
  Vec3 from = origin + dir * enter, to = origin + dir * leave;
  RayCollector collector(layerMask, WantsTriggers(triggers), all);
  _bt->world.rayTest(ToBt(from), ToBt(to), collector);

  std::vector<RaycastHit> out;
  // Nearest first is also what lets the loop below keep the first hit of each collider. Equal
  // fractions fall back to creation order, so ties do not depend on the order Bullet visits
  // objects.
  std::sort(collector.hits.begin(), collector.hits.end(), [](const auto& a, const auto& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->_creationOrder < b.collider->_creationOrder;
  });
  for (const auto& h : collector.hits) {
    // A ray through a compound body may meet one collider more than once: keep its nearest hit.
    if (std::any_of(out.begin(), out.end(), [&](const RaycastHit& o) { return o.collider == h.collider; })) continue;
    RaycastHit hit;
    hit.collider = h.collider;
    hit.object = &h.collider->Object();
    hit.rigidbody = h.collider->_body;
    // The fraction is of the clipped segment, not of the caller's ray. With enter 9, leave 21 and
    // fraction 0.25, the distance from the caller's origin is 9 + 0.25 * 12 = 12.
    hit.distance = enter + h.fraction * (leave - enter);
    hit.point = origin + dir * hit.distance;
    hit.normal = math::SafeNormalize(FromBt(h.normal));
    out.push_back(hit);
  }
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, unsigned layerMask, size_t limit,
                                                   QueryTriggers triggers) {
  btSphereShape sphere(std::max(radius, 0.0f));
  return _impl->Overlap(sphere, ToBt(center, math::Identity()), layerMask, limit, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vec3& a, const Vec3& b, float radius, unsigned layerMask,
                                                    size_t limit, QueryTriggers triggers) {
  Vec3 axis = b - a;
  float length = glm::length(axis);
  // Too short a segment gives no usable direction to divide out, and the capsule is then as good
  // as a sphere.
  if (length < 1e-6f) return OverlapSphere(a, radius, layerMask, limit, triggers);
  // Bullet's capsule runs along its local y axis.
  btCapsuleShape capsule(std::max(radius, 0.0f), length);
  // Bullet's capsule height leaves out the round caps, so with this turn and the midpoint as
  // position the cap centers fall on a and b.
  Quat turn = FromTo(math::Up, axis / length);
  return _impl->Overlap(capsule, ToBt((a + b) * 0.5f, turn), layerMask, limit, triggers);
}

std::vector<Collider*> PhysicsWorldImpl::Overlap(btCollisionShape& shape, const btTransform& pose, unsigned layerMask,
                                             size_t limit, QueryTriggers triggers) {
  Flush();
  // The probe lives on the stack and is never added to the world; contactTest only compares it
  // with what is there.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCollector collector(&probe, layerMask, WantsTriggers(triggers));
  _bt->world.contactTest(&probe, collector);
  auto& found = collector.found;
  // Sorting brings the repeats of one collider together, as unique requires. The limit is applied
  // last, so repeats use up no places and the earliest created colliders are kept.
  std::sort(found.begin(), found.end(),
            [](const Collider* x, const Collider* y) { return x->_creationOrder < y->_creationOrder; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.size() > limit) found.resize(limit);
  return found;
}

void PhysicsWorld::SyncTransforms() {
  // The queries call Flush alone; TakeInMoves is the extra work they leave to this call.
  _impl->Flush();
  _impl->TakeInMoves();
}

}  // namespace shardshot
