#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

namespace {

constexpr int kAllGroups = btBroadphaseProxy::AllFilter;
// A contact starts when the surfaces meet; it lasts while Bullet keeps any point of the pair
// (which it does until they are a little apart), so resting bodies do not flicker in and out.
constexpr float kTouchDistance = 0.0f;

template <typename T>
void ListAdd(std::vector<T*>& list, T& item, int T::*index) {
  if (item.*index >= 0) return;
  item.*index = static_cast<int>(list.size());
  list.push_back(&item);
}

template <typename T>
void ListRemove(std::vector<T*>& list, T& item, int T::*index) {
  int i = item.*index;
  if (i < 0) return;
  T* last = list.back();
  list[i] = last;
  last->*index = i;
  list.pop_back();
  item.*index = -1;
}

const PhysicsProxy* ProxyOf(const btCollisionObject* o) {
  return o ? static_cast<const PhysicsProxy*>(o->getUserPointer()) : nullptr;
}

const PhysicsProxy* ProxyOf(const btBroadphaseProxy* p) {
  return p ? ProxyOf(static_cast<const btCollisionObject*>(p->m_clientObject)) : nullptr;
}

uint64_t PairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

unsigned LayerBit(int layer) { return layer >= 0 && layer < Layers::Count ? Layers::Mask(layer) : 0u; }

// The collider behind child `index` of an object's shape (-1 when the shape is not compound).
Collider* ColliderAt(const PhysicsProxy& proxy, int index) {
  if (proxy.collider) return proxy.collider;
  if (!proxy.body || proxy.body->Colliders().empty()) return nullptr;
  const auto& parts = proxy.body->Colliders();
  return index >= 0 && index < static_cast<int>(parts.size()) ? parts[index] : parts[0];
}

// The rotation that turns direction u onto direction v (both unit length).
Quat FromTo(const Vec3& u, const Vec3& v) {
  float d = glm::dot(u, v);
  if (d < -0.999999f) return math::AngleAxis(180, std::abs(u.x) < 0.9f ? math::Right : math::Forward);
  Vec3 c = glm::cross(u, v);
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

// A body without colliders of its own moves, but has nothing to touch with.
bool Shapeless(const PhysicsProxy& p) { return !p.collider && p.body && p.body->Colliders().empty(); }

// Pairs that Bullet should look at: the layers must collide, and one side must be a dynamic body
// (or a trigger with a body on either side, so kinematic triggers still see static volumes).
struct PairFilter : btOverlapFilterCallback {
  const std::array<unsigned, 32>* masks = nullptr;

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysicsProxy* a = ProxyOf(p0);
    const PhysicsProxy* b = ProxyOf(p1);
    if (!a || !b) return true;
    if (a->body && a->body == b->body) return false;
    if (Shapeless(*a) || Shapeless(*b)) return false;
    if (!((*masks)[a->layer] & Layers::Mask(b->layer))) return false;
    if (a->dynamic || b->dynamic) return true;
    return (a->trigger || b->trigger) && (a->body || b->body);
  }
};

struct Waker : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
    return true;
  }
};

}  // namespace

// ---- the Bullet world and the contact bookkeeping -------------------------------------------

struct PhysicsWorld::Bullet {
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

  Bullet(const std::array<unsigned, 32>& masks, const Vec3& gravity) {
    filter.masks = &masks;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(gravity));
    // Static colliders update their boxes themselves when they move; Bullet only redoes active ones.
    world.setForceUpdateAllAabbs(false);
  }
};

struct PhysicsWorld::Contacts {
  struct Pair {
    uint32_t step = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint32_t idA = 0, idB = 0;  // where a and b were placed: a stale id means one left the world
    std::weak_ptr<const void> lifeA, lifeB;
    bool trigger = false;
    bool compoundA = false, compoundB = false;  // the side's collider may change with the part touched
  };
  enum class Phase { Enter, Stay, Exit };
  struct Event {
    Phase phase;
    bool trigger;
    Collider* a;
    Collider* b;
    uint32_t idA, idB;
    Vec3 point{0};
    Vec3 normal{0};  // from b toward a
    float impulse = 0;
  };
  std::unordered_map<uint64_t, Pair> pairs;
  struct Touching {
    btPersistentManifold* manifold;
    int id0, id1;
  };
  std::vector<Touching> touching;  // manifolds with points this step
  std::vector<Event> events;
  uint32_t step = 0;
};

// ---- module ----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : _contacts(std::make_unique<Contacts>()) {
  _layerMasks.fill(Layers::All);
  for (int layer = 0; layer < Layers::Count; ++layer)
    if (layer != Layers::Ground && layer != Layers::Debris) {
      _layerMasks[layer] &= ~Layers::Mask(Layers::Debris);
      _layerMasks[Layers::Debris] &= ~Layers::Mask(layer);
    }
  _bt = std::make_unique<Bullet>(_layerMasks, _gravity);
}

PhysicsWorld::~PhysicsWorld() {
  TakeOutEverything();
  for (Collider* c : _colliders) c->_world = nullptr;
  for (Rigidbody* b : _bodies) b->_world = nullptr;
  for (HingeJoint* j : _joints) j->_world = nullptr;
}

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) { return engine.GetModule<PhysicsWorld>(); }

PhysicsWorld* PhysicsWorld::For(const Component& component) {
  const Engine& engine = component.Object().GetEngine();
  PhysicsWorld* world = Of(engine);
  static const Engine* warned = nullptr;
  if (!world && warned != &engine) {
    warned = &engine;
    Log::Warning("{} on '{}': the engine has no PhysicsWorld module, so physics components do nothing",
                 component.TypeName(), component.GetTransform().PathFromRoot());
  }
  return world;
}

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() { return _bt->world; }
btCollisionShape& PhysicsWorld::EmptyShape() { return _bt->empty; }

void PhysicsWorld::FixedStep(Engine& engine, float dt) {
  Flush();
  TakeInMoves();
  StepBullet(dt);
  WriteBack();
  DispatchContacts();
}

void PhysicsWorld::BeforeSceneUnload(Engine& engine) {
  _gravity = kDefaultGravity;
  Reset();
}

void PhysicsWorld::Reset() {
  TakeOutEverything();
  _bt = std::make_unique<Bullet>(_layerMasks, _gravity);
  _contacts->pairs.clear();
  ++_epoch;
  // Whatever is still registered survives the unload and is placed again in the new world.
  for (Collider* c : _colliders) MarkDirty(*c);
  for (Rigidbody* b : _bodies) MarkDirty(*b);
  for (HingeJoint* j : _joints) MarkDirty(*j);
}

void PhysicsWorld::TakeOutEverything() {
  for (HingeJoint* j : _joints) j->Remove();
  for (Rigidbody* b : _bodies) {
    if (b->_inWorld) _bt->world.removeRigidBody(b->_rb.get());
    b->_inWorld = false;
    b->_solids.clear();
    b->_followers.clear();
  }
  for (Collider* c : _colliders) {
    if (c->_placement == Collider::Placement::Static || c->_placement == Collider::Placement::Follower)
      _bt->world.removeCollisionObject(c->_own.get());
    c->_placement = Collider::Placement::Out;
    c->_body = nullptr;
  }
}

// ---- settings --------------------------------------------------------------------------------

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  _gravity = gravity;
  _bt->world.setGravity(ToBt(gravity));
  for (Rigidbody* b : _bodies) {
    b->ApplySettings();
    if (b->_inWorld && !b->_isKinematic && b->_useGravity) b->_rb->activate(true);
  }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) {
    Log::Error("PhysicsWorld.SetLayerCollision: layers {} and {} must both lie in 0..{}", a, b, Layers::Count - 1);
    return;
  }
  if (LayersCollide(a, b) == collide) return;
  if (collide) {
    _layerMasks[a] |= Layers::Mask(b);
    _layerMasks[b] |= Layers::Mask(a);
  } else {
    _layerMasks[a] &= ~Layers::Mask(b);
    _layerMasks[b] &= ~Layers::Mask(a);
  }
  RefilterAll();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) return false;
  return (_layerMasks[a] & Layers::Mask(b)) != 0;
}

unsigned PhysicsWorld::CollisionMask(int layer) const {
  return layer >= 0 && layer < Layers::Count ? _layerMasks[layer] : 0u;
}

void PhysicsWorld::RefilterAll() {
  // Pairs are filtered when they form: drop them all and let the broadphase find them again.
  auto& objects = _bt->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    _bt->world.refreshBroadphaseProxy(objects[i]);
    objects[i]->activate(true);
  }
}

size_t PhysicsWorld::BodyCount() const {
  return std::count_if(_bodies.begin(), _bodies.end(), [](const Rigidbody* b) { return b->_inWorld; });
}

size_t PhysicsWorld::ColliderCount() const {
  return std::count_if(_colliders.begin(), _colliders.end(),
                       [](const Collider* c) { return c->_placement != Collider::Placement::Out; });
}

// ---- registration ----------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
  c._world = this;
  c._proxy.id = NextId();
  ListAdd(_colliders, c, &Collider::_listIndex);
  MarkDirty(c);
}

void PhysicsWorld::Unregister(Collider& c) {
  Unplace(c);
  ListRemove(_colliders, c, &Collider::_listIndex);
  ListRemove(_dirtyColliders, c, &Collider::_dirtyIndex);
  c._proxy.id = 0;
  if (c._own) c._own->setUserIndex(0);
  c._world = nullptr;
}

void PhysicsWorld::MarkDirty(Collider& c) {
  if (c._world == this) ListAdd(_dirtyColliders, c, &Collider::_dirtyIndex);
}

void PhysicsWorld::Register(Rigidbody& b) {
  b._world = this;
  b._proxy.id = NextId();
  b._rb->setUserIndex(static_cast<int>(b._proxy.id));
  ListAdd(_bodies, b, &Rigidbody::_listIndex);
  MarkDirty(b);
  // Colliders below may have belonged to a body further up, or been static until now.
  for (Collider* c : b.Object().GetComponentsInChildren<Collider>()) MarkDirty(*c);
}

void PhysicsWorld::Unregister(Rigidbody& b) {
  ++_departures;
  TakeOut(b);
  for (Collider* c : b._solids) {
    c->_placement = Collider::Placement::Out;
    c->_body = nullptr;
    MarkDirty(*c);
  }
  for (Collider* c : b._followers) {
    _bt->world.removeCollisionObject(c->_own.get());
    c->_placement = Collider::Placement::Out;
    c->_body = nullptr;
    MarkDirty(*c);
  }
  b._solids.clear();
  b._followers.clear();
  ListRemove(_bodies, b, &Rigidbody::_listIndex);
  ListRemove(_dirtyBodies, b, &Rigidbody::_dirtyIndex);
  ListRemove(_pending, b, &Rigidbody::_pendingIndex);
  b._proxy.id = 0;
  b._rb->setUserIndex(0);
  b._world = nullptr;
}

void PhysicsWorld::MarkDirty(Rigidbody& b) {
  if (b._world == this) ListAdd(_dirtyBodies, b, &Rigidbody::_dirtyIndex);
}

void PhysicsWorld::MarkPending(Rigidbody& b) {
  if (b._world == this) ListAdd(_pending, b, &Rigidbody::_pendingIndex);
}

void PhysicsWorld::Register(HingeJoint& j) {
  j._world = this;
  ListAdd(_joints, j, &HingeJoint::_listIndex);
  MarkDirty(j);
}

void PhysicsWorld::Unregister(HingeJoint& j) {
  j.Remove();
  ListRemove(_joints, j, &HingeJoint::_listIndex);
  ListRemove(_dirtyJoints, j, &HingeJoint::_dirtyIndex);
  j._world = nullptr;
}

void PhysicsWorld::MarkDirty(HingeJoint& j) {
  if (j._world == this) ListAdd(_dirtyJoints, j, &HingeJoint::_dirtyIndex);
}

// ---- placing colliders and bodies ------------------------------------------------------------

void PhysicsWorld::Flush() {
  if (!_dirtyColliders.empty()) {
    auto list = std::move(_dirtyColliders);
    _dirtyColliders.clear();
    for (Collider* c : list) c->_dirtyIndex = -1;
    std::sort(list.begin(), list.end(),
              [](const Collider* a, const Collider* b) { return a->_creationOrder < b->_creationOrder; });
    for (Collider* c : list) Place(*c);
  }
  if (!_dirtyBodies.empty()) {
    auto list = std::move(_dirtyBodies);
    _dirtyBodies.clear();
    for (Rigidbody* b : list) b->_dirtyIndex = -1;
    std::sort(list.begin(), list.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->_creationOrder < b->_creationOrder; });
    for (Rigidbody* b : list) b->Rebuild();
    // A joint waiting for one of these bodies may hold now.
    for (HingeJoint* j : _joints)
      if (!j->_inWorld) MarkDirty(*j);
  }
  if (!_dirtyJoints.empty()) {
    auto list = std::move(_dirtyJoints);
    _dirtyJoints.clear();
    for (HingeJoint* j : list) j->_dirtyIndex = -1;
    for (HingeJoint* j : list) j->Build();
  }
}

void PhysicsWorld::Place(Collider& c) {
  Unplace(c);
  Transform& t = c.GetTransform();
  Vec3 scale = t.LossyScale();
  if (!c._shape || c._shapeDirty || scale != c._shapeScale) {
    c._shape = c.CreateShape(scale);
    c._shapeScale = scale;
    c._shapeDirty = false;
    if (c._shape) c._shape->setUserPointer(&c);
  }
  c._syncedVersion = t.WorldVersion();
  c._syncedLayer = c.Object().Layer();
  if (!c._shape) return;
  Rigidbody* owner = c.AttachedRigidbody();
  if (owner && owner->_world != this) return;  // its body is switched off: it waits with it
  c._body = owner;
  if (owner && !c._isTrigger) {
    c._placement = Collider::Placement::Solid;
    c._onBodyObject = &owner->Object() == &c.Object();
    owner->_solids.push_back(&c);
    TakeOut(*owner);
    MarkDirty(*owner);
    return;
  }
  c._placement = owner ? Collider::Placement::Follower : Collider::Placement::Static;
  if (owner) owner->_followers.push_back(&c);
  AddOwnObject(c);
}

void PhysicsWorld::Unplace(Collider& c) {
  if (c._placement != Collider::Placement::Out) ++_departures;
  switch (c._placement) {
    case Collider::Placement::Out:
      break;
    case Collider::Placement::Static:
    case Collider::Placement::Follower:
      _bt->world.removeCollisionObject(c._own.get());
      if (c._placement == Collider::Placement::Static) WakeAroundOwnObject(c);
      if (c._body) std::erase(c._body->_followers, &c);
      break;
    case Collider::Placement::Solid:
      std::erase(c._body->_solids, &c);
      TakeOut(*c._body);
      MarkDirty(*c._body);
      break;
  }
  c._placement = Collider::Placement::Out;
  c._body = nullptr;
  c._childIndex = -1;
  c._onBodyObject = false;
}

void PhysicsWorld::AddOwnObject(Collider& c) {
  if (!c._own) c._own = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c._own;
  bool follower = c._placement == Collider::Placement::Follower;
  o.setCollisionShape(c._shape.get());
  o.setCollisionFlags((follower ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT) |
                      (c._isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  o.setFriction(kPhysicsFriction);
  o.setRestitution(0);
  int layer = c.Object().Layer();
  if (!LayerBit(layer)) {
    Log::Warning("{} on '{}': layer {} is outside 0..{}; physics uses layer 0", c.TypeName(),
                 c.GetTransform().PathFromRoot(), layer, Layers::Count - 1);
    layer = 0;
  }
  c._proxy.body = c._body;
  c._proxy.collider = &c;
  c._proxy.layer = layer;
  c._proxy.dynamic = false;
  c._proxy.trigger = c._isTrigger;
  o.setUserPointer(&c._proxy);
  o.setUserIndex(static_cast<int>(c._proxy.id));
  // Followers stay awake so that they keep seeing what they pass; statics rest.
  o.forceActivationState(follower ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  PoseOwnObject(c);
  _bt->world.addCollisionObject(&o, kAllGroups, kAllGroups);
}

void PhysicsWorld::PoseOwnObject(Collider& c) {
  const Transform& t = c.GetTransform();
  btTransform pose = ToBt(t.TransformPoint(c.ShapeCenter()), t.Rotation());
  c._own->setWorldTransform(pose);
  c._own->setInterpolationWorldTransform(pose);
  if (c._own->getBroadphaseHandle()) _bt->world.updateSingleAabb(c._own.get());
}

void PhysicsWorld::TakeOut(Rigidbody& b) {
  if (!b._inWorld) return;
  for (HingeJoint* j : _joints)
    if (j->Uses(b)) j->Remove();
  btVector3 min, max;
  b._rb->getAabb(min, max);
  _bt->world.removeRigidBody(b._rb.get());
  b._inWorld = false;
  WakeInBox(FromBt(min), FromBt(max));
}

void PhysicsWorld::WakeAroundOwnObject(Collider& c) {
  btVector3 min, max;
  c._own->getCollisionShape()->getAabb(c._own->getWorldTransform(), min, max);
  WakeInBox(FromBt(min), FromBt(max));
}

void PhysicsWorld::WakeInBox(const Vec3& min, const Vec3& max) {
  Waker waker;
  Vec3 slack(0.05f);
  _bt->broadphase.aabbTest(ToBt(min - slack), ToBt(max + slack), waker);
}

// ---- the step --------------------------------------------------------------------------------

void PhysicsWorld::TakeInMoves() {
  _bt->kinematicMoves.clear();
  for (Rigidbody* b : _bodies) {
    if (!b->_inWorld) continue;
    b->_stepStartVelocity = FromBt(b->_rb->getLinearVelocity());
    int layer = b->Object().Layer();
    if (layer != b->_syncedLayer) {
      b->_syncedLayer = layer;
      b->_proxy.layer = LayerBit(layer) ? layer : 0;
      _bt->world.refreshBroadphaseProxy(b->_rb.get());
      b->_rb->activate(true);
    }
    if (b->GetTransform().WorldVersion() == b->_syncedVersion && !b->_movePosition && !b->_moveRotation) continue;
    btTransform from = b->_rb->getWorldTransform();
    b->TakeInTransform();
    if (b->_isKinematic) _bt->kinematicMoves.push_back({b->_rb.get(), from, b->_rb->getWorldTransform()});
    // The colliders on the body's own object move with it; only a new scale changes them.
    for (Collider* c : b->_solids)
      if (c->_onBodyObject && c->GetTransform().LossyScale() != c->_shapeScale) MarkDirty(*c);
  }
  for (Collider* c : _colliders) {
    if (c->_placement == Collider::Placement::Out || c->_onBodyObject) continue;
    bool ownObject = c->_placement != Collider::Placement::Solid;
    if (ownObject) {
      int layer = c->Object().Layer();
      if (layer != c->_syncedLayer) {
        c->_syncedLayer = layer;
        c->_proxy.layer = LayerBit(layer) ? layer : 0;
        _bt->world.refreshBroadphaseProxy(c->_own.get());
        WakeAroundOwnObject(*c);
      }
    }
    const Transform& t = c->GetTransform();
    unsigned version = t.WorldVersion();
    if (version == c->_syncedVersion) continue;
    c->_syncedVersion = version;
    if (c->AttachedRigidbody() != c->_body || t.LossyScale() != c->_shapeScale) {
      MarkDirty(*c);  // it changed bodies or size: place it again
      continue;
    }
    switch (c->_placement) {
      case Collider::Placement::Static: {
        // Whatever rests where it was, or lies where it is now, has to notice.
        WakeAroundOwnObject(*c);
        PoseOwnObject(*c);
        WakeAroundOwnObject(*c);
        break;
      }
      case Collider::Placement::Follower:
        PoseOwnObject(*c);
        break;
      case Collider::Placement::Solid:
        if (&c->Object() != &c->_body->Object()) c->_body->MoveChild(*c);
        break;
      case Collider::Placement::Out:
        break;
    }
  }
  Flush();
}

void PhysicsWorld::StepBullet(float dt) {
  if (dt <= 0) return;
  for (Rigidbody* b : _pending) {
    b->ApplyPending(dt);
    b->_pendingIndex = -1;
  }
  _pending.clear();
  int substeps = std::clamp(static_cast<int>(std::ceil(dt / Time::kFixedDeltaTime - 1e-3f)), 1, kMaxSubsteps);
  float h = dt / substeps;
  for (int i = 0; i < substeps; ++i) {
    if (substeps > 1)
      for (auto& m : _bt->kinematicMoves) {
        btTransform pose;
        pose.setOrigin(m.from.getOrigin().lerp(m.to.getOrigin(), float(i + 1) / substeps));
        pose.setRotation(m.from.getRotation().slerp(m.to.getRotation(), float(i + 1) / substeps));
        m.body->setWorldTransform(pose);
      }
    // No sub-stepping inside Bullet: each call is one step of exactly h.
    _bt->world.stepSimulation(h, 0);
  }
}

void PhysicsWorld::WriteBack() {
  // Parents first, so that a child body placed after its parent keeps its own pose.
  std::vector<std::pair<int, Rigidbody*>> nested;
  for (Rigidbody* b : _bodies) {
    if (!b->_inWorld) continue;
    if (b->_isKinematic) {
      if (b->_movePosition || b->_moveRotation) b->WriteToTransform();
      continue;
    }
    if (!b->_rb->isActive()) continue;
    const Transform* parent = b->GetTransform().Parent();
    if (!parent) {
      b->WriteToTransform();
      continue;
    }
    int depth = 0;
    for (; parent; parent = parent->Parent()) ++depth;
    nested.emplace_back(depth, b);
  }
  std::stable_sort(nested.begin(), nested.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : nested) b->WriteToTransform();
}

// ---- contacts and triggers -------------------------------------------------------------------

namespace {

template <typename F>
void CallComponents(SceneObject& object, const char* what, F&& call) {
  const auto& components = object.Components();
  size_t n = components.size();  // components added by a call-in hear from the next contact on
  for (size_t i = 0; i < n && i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c->IsDestroyed()) continue;
    try {
      call(*c);
    } catch (const std::exception& e) {
      Log::Error("{}.{} on '{}' failed: {}", c->TypeName(), what, object.Name(), e.what());
    }
  }
}

}  // namespace

uint32_t PhysicsWorld::PlacedId(const Collider& c) {
  switch (c._placement) {
    case Collider::Placement::Static:
    case Collider::Placement::Follower:
      return c._proxy.id;
    case Collider::Placement::Solid:
      return c._body ? c._body->_proxy.id : 0;
    case Collider::Placement::Out:
      break;
  }
  return 0;
}

void PhysicsWorld::DispatchContacts() {
  Contacts& k = *_contacts;
  ++k.step;
  k.events.clear();
  // The walk waits on memory more than it computes: it goes in passes whose loads do not
  // depend on each other, so that many are on their way at once.
  btCollisionDispatcher& dispatcher = _bt->dispatcher;
  btPersistentManifold** all = dispatcher.getInternalManifoldPointer();
  int manifolds = dispatcher.getNumManifolds();
  k.touching.clear();
  for (int i = 0; i < manifolds; ++i)
    if (all[i]->getNumContacts() > 0) k.touching.push_back({all[i], 0, 0});
  // Each object carries its proxy's id, so a known pair is found without reaching the proxies.
  for (auto& t : k.touching) {
    t.id0 = t.manifold->getBody0()->getUserIndex();
    t.id1 = t.manifold->getBody1()->getUserIndex();
  }
  for (const auto& t : k.touching) {
    btPersistentManifold* m = t.manifold;
    int id0 = t.id0, id1 = t.id1;
    if (id0 <= 0 || id1 <= 0) continue;
    int count = m->getNumContacts();
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    auto it = k.pairs.find(PairKey(id0, id1));
    bool entered = it == k.pairs.end();
    if (!entered) {
      it->second.step = k.step;
      // Pairs at rest on both sides keep touching without a call-in every step.
      if (!o0->isActive() && !o1->isActive()) continue;
    }
    int deepest = 0;
    float impulse = 0;
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      impulse += pt.getAppliedImpulse();
      if (pt.getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
    }
    const btManifoldPoint& pt = m->getContactPoint(deepest);
    if (entered && pt.getDistance() > kTouchDistance) continue;
    Contacts::Pair* pair;
    bool swapped = false;  // the manifold has the pair's second collider first
    if (entered) {
      const PhysicsProxy* p0 = ProxyOf(o0);
      const PhysicsProxy* p1 = ProxyOf(o1);
      Collider* c0 = ColliderAt(*p0, pt.m_index0);
      Collider* c1 = ColliderAt(*p1, pt.m_index1);
      if (!c0 || !c1) continue;
      pair = &k.pairs.emplace(PairKey(id0, id1), Contacts::Pair{}).first->second;
      *pair = {k.step, c0, c1, uint32_t(id0), uint32_t(id1), c0->Life(), c1->Life(), p0->trigger || p1->trigger,
               !p0->collider, !p1->collider};
    } else {
      pair = &it->second;
      swapped = pair->idA != uint32_t(id0);
      // A compound body reports the part it touches with now.
      auto follow = [&](const btCollisionObject* o, int index, Collider*& stored, std::weak_ptr<const void>& life) {
        Collider* now = ColliderAt(*ProxyOf(o), index);
        if (now && now != stored) {
          stored = now;
          life = now->Life();
        }
      };
      if (pair->compoundA) follow(swapped ? o1 : o0, swapped ? pt.m_index1 : pt.m_index0, pair->a, pair->lifeA);
      if (pair->compoundB) follow(swapped ? o0 : o1, swapped ? pt.m_index0 : pt.m_index1, pair->b, pair->lifeB);
    }
    Contacts::Event e{entered ? Contacts::Phase::Enter : Contacts::Phase::Stay, pair->trigger,
                      swapped ? pair->b : pair->a, swapped ? pair->a : pair->b, uint32_t(id0), uint32_t(id1)};
    e.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    e.normal = FromBt(pt.m_normalWorldOnB);
    e.impulse = impulse;
    k.events.push_back(e);
  }
  for (auto it = k.pairs.begin(); it != k.pairs.end();) {
    Contacts::Pair& pair = it->second;
    if (pair.step == k.step) {
      ++it;
      continue;
    }
    // A pair that ended because one side left the world (disabled, destroyed) ends silently.
    bool bothStay = !pair.lifeA.expired() && !pair.lifeB.expired();
    if (bothStay && PlacedId(*pair.a) == pair.idA && PlacedId(*pair.b) == pair.idB)
      k.events.push_back({Contacts::Phase::Exit, pair.trigger, pair.a, pair.b, pair.idA, pair.idB});
    it = k.pairs.erase(it);
  }

  unsigned epoch = _epoch;
  uint64_t departures = _departures;
  auto receivers = [](Collider& c, auto&& deliver) {
    deliver(c.Object());
    if (c._body && &c._body->Object() != &c.Object()) deliver(c._body->Object());
  };
  for (size_t i = 0; i < k.events.size(); ++i) {
    const Contacts::Event e = k.events[i];
    for (int side = 0; side < 2; ++side) {
      // Memory stays valid until the end of the frame; once a call-in has taken something out
      // of the world, each pair is checked and one with a side gone is skipped.
      if (_epoch != epoch) return;
      if (_departures != departures && (PlacedId(*e.a) != e.idA || PlacedId(*e.b) != e.idB)) break;
      Collider& self = side == 0 ? *e.a : *e.b;
      Collider& other = side == 0 ? *e.b : *e.a;
      if (e.trigger) {
        const char* what = e.phase == Contacts::Phase::Enter  ? "OnTriggerEnter"
                           : e.phase == Contacts::Phase::Stay ? "OnTriggerStay"
                                                              : "OnTriggerExit";
        receivers(self, [&](SceneObject& o) {
          CallComponents(o, what, [&](Component& c) {
            if (e.phase == Contacts::Phase::Enter) c.OnTriggerEnter(other);
            else if (e.phase == Contacts::Phase::Stay) c.OnTriggerStay(other);
            else c.OnTriggerExit(other);
          });
        });
      } else {
        Collision hit;
        hit.other = &other.Object();
        hit.otherCollider = &other;
        hit.point = e.point;
        hit.normal = side == 0 ? e.normal : -e.normal;
        Vec3 selfVelocity = self._body ? self._body->_stepStartVelocity : Vec3(0);
        Vec3 otherVelocity = other._body ? other._body->_stepStartVelocity : Vec3(0);
        hit.relativeVelocity = otherVelocity - selfVelocity;
        hit.impulse = e.impulse;
        const char* what = e.phase == Contacts::Phase::Enter  ? "OnCollisionEnter"
                           : e.phase == Contacts::Phase::Stay ? "OnCollisionStay"
                                                              : "OnCollisionExit";
        receivers(self, [&](SceneObject& o) {
          CallComponents(o, what, [&](Component& c) {
            if (e.phase == Contacts::Phase::Enter) c.OnCollisionEnter(hit);
            else if (e.phase == Contacts::Phase::Stay) c.OnCollisionStay(hit);
            else c.OnCollisionExit(hit);
          });
        });
      }
    }
  }
}

// ---- queries ---------------------------------------------------------------------------------

namespace {

// What a query may see of a collision object: registered, with a shape, a trigger only when
// asked, and on a layer of the mask (for a body, the layer of any of its colliders).
bool QueryMaySee(const PhysicsProxy* proxy, unsigned mask, bool triggers) {
  if (!proxy || !proxy->id) return false;
  if (proxy->trigger && !triggers) return false;
  if (proxy->collider) return (LayerBit(proxy->collider->Object().Layer()) & mask) != 0;
  if (!proxy->body) return false;
  for (const Collider* c : proxy->body->Colliders())
    if (LayerBit(c->Object().Layer()) & mask) return true;
  return false;
}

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
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = proxy ? ColliderAt(*proxy, child) : nullptr;
    if (!c || !(LayerBit(c->Object().Layer()) & mask)) return m_closestHitFraction;
    btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      hits.push_back({c, r.m_hitFraction, normal});
      return m_closestHitFraction;  // keep going to the end of the ray
    }
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hits.assign(1, {c, r.m_hitFraction, normal});
    }
    return m_closestHitFraction;
  }
};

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
    if (cp.getDistance() > 0) return 0;
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
    // Every collider's shape points back at it, also inside a body's compound shape.
    auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
    if (c && (LayerBit(c->Object().Layer()) & mask)) found.push_back(c);
    return 0;
  }
};

}  // namespace

bool PhysicsWorld::WantsTriggers(QueryTriggers t) const {
  return t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && _queriesHitTriggers);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                unsigned layerMask, QueryTriggers triggers) {
  auto hits = CastRay(origin, direction, maxDistance, layerMask, triggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 unsigned layerMask, QueryTriggers triggers) {
  return CastRay(origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<RaycastHit> PhysicsWorld::CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                              unsigned layerMask, QueryTriggers triggers, bool all) {
  Flush();
  Vec3 dir = math::SafeNormalize(direction);
  if (dir == Vec3(0) || !(maxDistance > 0) || _bt->world.getNumCollisionObjects() == 0) return {};
  // Clip the ray to the box around everything, so that a ray of unlimited length keeps its precision.
  btVector3 worldMin, worldMax;
  _bt->broadphase.getBroadphaseAabb(worldMin, worldMax);
  float enter = 0, leave = maxDistance;
  for (int axis = 0; axis < 3; ++axis) {
    float lo = worldMin[axis] - 1, hi = worldMax[axis] + 1;
    if (std::abs(dir[axis]) < 1e-12f) {
      if (origin[axis] < lo || origin[axis] > hi) return {};
      continue;
    }
    float t0 = (lo - origin[axis]) / dir[axis], t1 = (hi - origin[axis]) / dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave) return {};
  Vec3 from = origin + dir * enter, to = origin + dir * leave;
  RayCollector collector(layerMask, WantsTriggers(triggers), all);
  _bt->world.rayTest(ToBt(from), ToBt(to), collector);

  std::vector<RaycastHit> out;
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
  return Overlap(sphere, ToBt(center, math::Identity()), layerMask, limit, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vec3& a, const Vec3& b, float radius, unsigned layerMask,
                                                    size_t limit, QueryTriggers triggers) {
  Vec3 axis = b - a;
  float length = glm::length(axis);
  if (length < 1e-6f) return OverlapSphere(a, radius, layerMask, limit, triggers);
  // Bullet's capsule runs along its local y axis.
  btCapsuleShape capsule(std::max(radius, 0.0f), length);
  Quat turn = FromTo(math::Up, axis / length);
  return Overlap(capsule, ToBt((a + b) * 0.5f, turn), layerMask, limit, triggers);
}

std::vector<Collider*> PhysicsWorld::Overlap(btCollisionShape& shape, const btTransform& pose, unsigned layerMask,
                                             size_t limit, QueryTriggers triggers) {
  Flush();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCollector collector(&probe, layerMask, WantsTriggers(triggers));
  _bt->world.contactTest(&probe, collector);
  auto& found = collector.found;
  std::sort(found.begin(), found.end(),
            [](const Collider* x, const Collider* y) { return x->_creationOrder < y->_creationOrder; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.size() > limit) found.resize(limit);
  return found;
}

void PhysicsWorld::SyncTransforms() {
  Flush();
  TakeInMoves();
}

}  // namespace shardshot
