#pragma once
// Internal to the physics module: the state behind a PhysicsWorld and the bookkeeping between
// the components and Bullet. Colliders, bodies and joints register here and mark themselves
// dirty; each step places what changed, takes in moved transforms, steps Bullet, writes poses
// back and hands the contacts to PhysicsContacts. Queries (PhysicsQueries.cpp) read the same
// Bullet world. Kept out of PhysicsWorld.h so game code sees neither Bullet nor the bookkeeping.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsContacts.h"
#include "engine/physics/PhysicsProxy.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

class Component;
class HingeJoint;

inline constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

/// What a Bullet object stands for; null for objects the engine did not make.
inline const PhysicsProxy* ProxyOf(const btCollisionObject* o) {
  return o ? static_cast<const PhysicsProxy*>(o->getUserPointer()) : nullptr;
}

inline const PhysicsProxy* ProxyOf(const btBroadphaseProxy* p) {
  return p ? ProxyOf(static_cast<const btCollisionObject*>(p->m_clientObject)) : nullptr;
}

/// The layer's bit, or 0 for a layer outside the matrix.
inline unsigned LayerBit(int layer) { return layer >= 0 && layer < Layers::Count ? Layers::Mask(layer) : 0u; }

/// The collider behind child `index` of an object's shape (-1 when the shape is not compound).
inline Collider* ColliderAt(const PhysicsProxy& proxy, int index) {
  if (proxy.collider) return proxy.collider;
  if (!proxy.body || proxy.body->Colliders().empty()) return nullptr;
  const auto& parts = proxy.body->Colliders();
  return index >= 0 && index < static_cast<int>(parts.size()) ? parts[index] : parts[0];
}

class PhysicsWorldImpl {
 public:
  PhysicsWorldImpl();
  ~PhysicsWorldImpl();
  PhysicsWorldImpl(const PhysicsWorldImpl&) = delete;
  PhysicsWorldImpl& operator=(const PhysicsWorldImpl&) = delete;

  /// The state behind a world.
  static PhysicsWorldImpl& Of(PhysicsWorld& world) { return *world._impl; }
  /// The state of the world a physics component joins, or null when its engine has none.
  static PhysicsWorldImpl* For(const Component& component);

  /// One physics step of exactly dt seconds up to its contacts: places what changed, takes in
  /// moved transforms, steps Bullet, writes the moving bodies' poses back and collects the
  /// step's contact and trigger records. No call-in is made.
  void Step(float dt);
  /// Makes the call-ins of the last step's records.
  void DeliverContacts() { _contacts.Deliver(*this); }
  /// Places every collider, body and joint that changed since the last flush.
  void Flush();
  /// Takes in moved transforms and changed layers.
  void TakeInMoves();

  /// Empties the world and starts a fresh one with the default gravity, for the next scene;
  /// what is still registered is placed again.
  void Reset();

  void SetGravity(const Vec3& gravity);
  const Vec3& Gravity() const { return _gravity; }
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  unsigned CollisionMask(int layer) const;
  size_t BodyCount() const;
  size_t ColliderCount() const;
  size_t AwakeBodyCount() const;

  // Registration, called by the components.
  void Register(Collider& c);
  void Unregister(Collider& c);
  void MarkDirty(Collider& c);
  void Register(Rigidbody& b);
  void Unregister(Rigidbody& b);
  void MarkDirty(Rigidbody& b);
  void Register(HingeJoint& j);
  void Unregister(HingeJoint& j);
  void MarkDirty(HingeJoint& j);
  void MarkPending(Rigidbody& b);
  /// Takes a body out of the Bullet world, letting go of its joints and waking its neighbours.
  void TakeOut(Rigidbody& b);
  /// Puts a static or follower collider's own object where its transform says.
  void PoseOwnObject(Collider& c);
  btDiscreteDynamicsWorld& BulletWorld() {
    _btUsed = true;
    return _bt->world;
  }
  btCollisionShape& EmptyShape() { return _bt->empty; }

  // Queries (PhysicsQueries.cpp).
  bool WantsTriggers(QueryTriggers t) const;
  std::vector<RaycastHit> CastRay(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                                  QueryTriggers triggers, bool all);
  std::vector<Collider*> Overlap(btCollisionShape& shape, const btTransform& pose, unsigned layerMask, size_t limit,
                                 QueryTriggers triggers);

  /// The id of the Bullet object a collider is in now (its own, or its body's); 0 when out.
  static uint32_t PlacedId(const Collider& c);

  void SetQueriesHitTriggers(bool on) { _queriesHitTriggers = on; }
  bool QueriesHitTriggers() const { return _queriesHitTriggers; }
  /// This world's contact pairs and the records of its last step.
  PhysicsContacts& Contacts() { return _contacts; }
  /// Bumped when the world is emptied, so a running delivery stops.
  unsigned Epoch() const { return _epoch; }
  /// Counts colliders leaving the world, so a running delivery knows when to check its pairs.
  uint64_t Departures() const { return _departures; }

 private:
  // Pairs that Bullet should look at: the layers must collide, and one side must be a dynamic
  // body (or a trigger with a body on either side, so kinematic triggers still see static volumes).
  struct PairFilter : btOverlapFilterCallback {
    const std::array<unsigned, 32>* masks = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };

  struct Bullet {
    PairFilter filter;
    btEmptyShape empty;  // the shape of a body without colliders
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Kinematic bodies moved this step, eased over the sub-steps of a long step.
    struct KinematicMove {
      btRigidBody* body;
      btTransform from, to;
    };
    std::vector<KinematicMove> kinematicMoves;

    Bullet(const std::array<unsigned, 32>& masks, const Vec3& gravity);
  };

  void StepBullet(float dt);
  void WriteBack();
  void Place(Collider& c);
  void Unplace(Collider& c);
  void AddOwnObject(Collider& c);
  /// Wakes the bodies whose boxes meet this one (things rest on what is moved or removed).
  void WakeInBox(const Vec3& min, const Vec3& max);
  void WakeAroundOwnObject(Collider& c);
  void RefilterAll();
  void TakeOutEverything();
  uint32_t NextId() { return _nextId++; }

  std::array<unsigned, 32> _layerMasks{};  // before _bt, whose pair filter reads them
  Vec3 _gravity = PhysicsWorld::kDefaultGravity;
  std::unique_ptr<Bullet> _bt;
  bool _btUsed = false;  // anything was put in or stepped: a reset makes a new Bullet world
  PhysicsContacts _contacts;
  bool _queriesHitTriggers = true;
  uint32_t _nextId = 1;
  unsigned _epoch = 0;
  uint64_t _departures = 0;

  std::vector<Collider*> _colliders;
  std::vector<Rigidbody*> _bodies;
  std::vector<HingeJoint*> _joints;
  std::vector<Collider*> _dirtyColliders;
  std::vector<Rigidbody*> _dirtyBodies;
  std::vector<HingeJoint*> _dirtyJoints;
  std::vector<Rigidbody*> _pending;  // bodies with forces or moves for the next step
};

}  // namespace shardshot
