/*
 * Mirrors registered colliders, bodies and joints into a Bullet world and carries poses both ways
 * on each step. Components mark themselves dirty; Flush settles colliders first, because placing
 * one can change a body's shape, then bodies, then the joints between them. A solid collider
 * becomes part of its body's shape, while a trigger on a body, or a collider without one, gets a
 * Bullet object of its own. List indexes, placements and synced versions are the shared state:
 * they tell what is listed, where it sits and whether its transform moved since it was last read.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsTuning.h"

namespace shardshot {

namespace {

// The item stores its own slot through the index member, -1 meaning not listed, so adding twice
// does nothing and removal needs no search. An item needs a separate index member for each list it
// can be in.
template <typename T>
void ListAdd(std::vector<T*>& list, T& item, int T::*index) {
  if (item.*index >= 0) return;
  item.*index = static_cast<int>(list.size());
  list.push_back(&item);
}

// Fills the gap with the last item, which is quick but changes the order. Removing A from [A, B,
// C] gives [C, B], and C's index becomes 0.
template <typename T>
void ListRemove(std::vector<T*>& list, T& item, int T::*index) {
  int i = item.*index;
  if (i < 0) return;
  T* last = list.back();
  list[i] = last;
  last->*index = i;
  list.pop_back();
  // Must come last: when the item is itself the last one, the write above has just given it i
  // again.
  item.*index = -1;
}

// A body without colliders of its own moves, but has nothing to touch with.
bool Shapeless(const PhysicsProxy& p) { return !p.collider && p.body && p.body->Colliders().empty(); }

// Bullet calls this for the proxies whose boxes meet the tested one. Objects that are no rigid
// body upcast to null and are passed over; returning true keeps the search going.
struct Waker : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
    return true;
  }
};

}  // namespace

// ---- the Bullet world ------------------------------------------------------------------------

bool PhysicsWorldImpl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const PhysicsProxy* a = ProxyOf(p0);
  const PhysicsProxy* b = ProxyOf(p1);
  if (!a || !b) return true;
  // Otherwise a body's trigger followers would keep overlapping its own solids.
  if (a->body && a->body == b->body) return false;
  if (Shapeless(*a) || Shapeless(*b)) return false;
  // Testing one direction is enough, because the constructor and SetLayerCollision change both
  // halves of the matrix together.
  if (!((*masks)[a->layer] & Layers::Mask(b->layer))) return false;
  if (a->dynamic || b->dynamic) return true;
  // A trigger on a kinematic body pairs with a static wall, but two static triggers do not, as
  // neither has a body.
  return (a->trigger || b->trigger) && (a->body || b->body);
}

PhysicsWorldImpl::Bullet::Bullet(const std::array<unsigned, 32>& masks, const Vec3& gravity) {
  // Only a pointer is kept, so later mask changes are seen by the filter and the matrix must
  // outlive this object.
  filter.masks = &masks;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(ToBt(gravity));
  // Static colliders update their boxes themselves when they move; Bullet only redoes active ones.
  world.setForceUpdateAllAabbs(false);
}

PhysicsWorldImpl::PhysicsWorldImpl() {
  _layerMasks.fill(Layers::All);
  // Debris starts out meeting only Ground and Debris.
  for (int layer = 0; layer < Layers::Count; ++layer)
    if (layer != Layers::Ground && layer != Layers::Debris) {
      _layerMasks[layer] &= ~Layers::Mask(Layers::Debris);
      _layerMasks[Layers::Debris] &= ~Layers::Mask(layer);
    }
  _bt = std::make_unique<Bullet>(_layerMasks, _gravity);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Bullet has to let go of the objects while _bt still exists, since the components own them and
  // can outlive this world. With _world null, a body disabled later skips its Unregister.
  TakeOutEverything();
  for (Collider* c : _colliders) c->_world = nullptr;
  for (Rigidbody* b : _bodies) b->_world = nullptr;
  for (HingeJoint* j : _joints) j->_world = nullptr;
}

PhysicsWorldImpl* PhysicsWorldImpl::For(const Component& component) {
  PhysicsWorld* world = PhysicsWorld::For(component);
  return world ? world->_impl.get() : nullptr;
}

void PhysicsWorldImpl::Step(float dt) {
  // Flushing first puts new bodies in the world before moves are read. Contacts are collected
  // after WriteBack, so the transforms already show the step's result when they are delivered.
  Flush();
  TakeInMoves();
  StepBullet(dt);
  WriteBack();
  _contacts.Collect(_bt->dispatcher);
}

void PhysicsWorldImpl::Reset() {
  _gravity = PhysicsWorld::kDefaultGravity;
  TakeOutEverything();
  // Making a Bullet world costs milliseconds (its pools), and the first scene load resets one
  // that nothing has touched yet: that one is as good as new.
  if (_btUsed) {
    _bt = std::make_unique<Bullet>(_layerMasks, _gravity);
    _btUsed = false;
  } else {
    _bt->world.setGravity(ToBt(_gravity));
  }
  _contacts.Clear();
  ++_epoch;
  // Whatever is still registered survives the unload and is placed again in the new world.
  for (Collider* c : _colliders) MarkDirty(*c);
  // A body without solids still points at the empty shape of the Bullet world it was in; Rebuild
  // gives it the current one.
  for (Rigidbody* b : _bodies) MarkDirty(*b);
  for (HingeJoint* j : _joints) MarkDirty(*j);
}

// Joints go first, while the bodies they use are still in the world. Afterwards everything is Out
// and no body lists a collider, so the next Unplace finds nothing to undo.
void PhysicsWorldImpl::TakeOutEverything() {
  for (HingeJoint* j : _joints) j->Remove();
  for (Rigidbody* b : _bodies) {
    if (b->_inWorld) _bt->world.removeRigidBody(b->_rb.get());
    b->_inWorld = false;
    b->_solids.clear();
    b->_followers.clear();
  }
  for (Collider* c : _colliders) {
    // A Solid collider has no object in the world; it left as part of its body's shape.
    if (c->_placement == Collider::Placement::Static || c->_placement == Collider::Placement::Follower)
      _bt->world.removeCollisionObject(c->_own.get());
    c->_placement = Collider::Placement::Out;
    c->_body = nullptr;
  }
}

// ---- settings --------------------------------------------------------------------------------

void PhysicsWorldImpl::SetGravity(const Vec3& gravity) {
  _gravity = gravity;
  _bt->world.setGravity(ToBt(gravity));
  // Each body holds its own copy of the gravity, so it is set again on each one. Sleeping bodies
  // are not integrated by Bullet and would stay where they are without the wake-up.
  for (Rigidbody* b : _bodies) {
    b->ApplySettings();
    if (b->_inWorld && !b->_isKinematic && b->_useGravity) b->_rb->activate(true);
  }
}

void PhysicsWorldImpl::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) {
    Log::Error("PhysicsWorld.SetLayerCollision: layers {} and {} must both lie in 0..{}", a, b, Layers::Count - 1);
    return;
  }
  // Returns early because refiltering drops all pairs and wakes the whole world.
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

bool PhysicsWorldImpl::LayersCollide(int a, int b) const {
  if (a < 0 || a >= Layers::Count || b < 0 || b >= Layers::Count) return false;
  return (_layerMasks[a] & Layers::Mask(b)) != 0;
}

unsigned PhysicsWorldImpl::CollisionMask(int layer) const {
  return layer >= 0 && layer < Layers::Count ? _layerMasks[layer] : 0u;
}

void PhysicsWorldImpl::RefilterAll() {
  // Pairs are filtered when they form: drop them all and let the broadphase find them again.
  auto& objects = _bt->world.getCollisionObjectArray();
  // Refreshing recreates the broadphase proxy, which throws its pairs away. Waking lets resting
  // bodies react, for example fall when their layer no longer meets the floor's.
  for (int i = 0; i < objects.size(); ++i) {
    _bt->world.refreshBroadphaseProxy(objects[i]);
    objects[i]->activate(true);
  }
}

size_t PhysicsWorldImpl::BodyCount() const {
  return std::count_if(_bodies.begin(), _bodies.end(), [](const Rigidbody* b) { return b->_inWorld; });
}

size_t PhysicsWorldImpl::AwakeBodyCount() const {
  // Kinematic bodies are moved by game code, never put to sleep: they are not counted.
  return std::count_if(_bodies.begin(), _bodies.end(),
                       [](const Rigidbody* b) { return b->_inWorld && !b->_isKinematic && b->_rb->isActive(); });
}

size_t PhysicsWorldImpl::ColliderCount() const {
  return std::count_if(_colliders.begin(), _colliders.end(),
                       [](const Collider* c) { return c->_placement != Collider::Placement::Out; });
}

// ---- registration ----------------------------------------------------------------------------

void PhysicsWorldImpl::Register(Collider& c) {
  c._world = this;
  // Ids count up from 1, and a new registration takes a new one; 0 stands for not registered.
  c._proxy.id = NextId();
  ListAdd(_colliders, c, &Collider::_listIndex);
  MarkDirty(c);
}

void PhysicsWorldImpl::Unregister(Collider& c) {
  // Leaving a body's shape marks that body dirty, so the next Flush rebuilds it without this
  // collider. The collider must then leave the dirty list too, or Flush would place it again.
  Unplace(c);
  ListRemove(_colliders, c, &Collider::_listIndex);
  ListRemove(_dirtyColliders, c, &Collider::_dirtyIndex);
  c._proxy.id = 0;
  if (c._own) c._own->setUserIndex(0);
  c._world = nullptr;
}

void PhysicsWorldImpl::MarkDirty(Collider& c) {
  // A collider that is not registered here is ignored; Register marks it when it joins.
  if (c._world == this) ListAdd(_dirtyColliders, c, &Collider::_dirtyIndex);
}

void PhysicsWorldImpl::Register(Rigidbody& b) {
  b._world = this;
  b._proxy.id = NextId();
  b._rb->setUserIndex(static_cast<int>(b._proxy.id));
  ListAdd(_bodies, b, &Rigidbody::_listIndex);
  MarkDirty(b);
  // Colliders below may have belonged to a body further up, or been static until now.
  for (Collider* c : b.Object().GetComponentsInChildren<Collider>()) MarkDirty(*c);
}

// The colliders stay registered when their body goes: they become Out and dirty, and the next
// Flush gives them to a body further up or makes them static. Unplace is not used here, as it
// would erase from the lists being walked and mark this body dirty again.
void PhysicsWorldImpl::Unregister(Rigidbody& b) {
  ++_departures;
  TakeOut(b);
  for (Collider* c : b._solids) {
    c->_placement = Collider::Placement::Out;
    c->_body = nullptr;
    MarkDirty(*c);
  }
  for (Collider* c : b._followers) {
    // A follower has its own Bullet object, which TakeOut does not remove.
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

void PhysicsWorldImpl::MarkDirty(Rigidbody& b) {
  if (b._world == this) ListAdd(_dirtyBodies, b, &Rigidbody::_dirtyIndex);
}

void PhysicsWorldImpl::MarkPending(Rigidbody& b) {
  if (b._world == this) ListAdd(_pending, b, &Rigidbody::_pendingIndex);
}

void PhysicsWorldImpl::Register(HingeJoint& j) {
  j._world = this;
  ListAdd(_joints, j, &HingeJoint::_listIndex);
  MarkDirty(j);
}

void PhysicsWorldImpl::Unregister(HingeJoint& j) {
  j.Remove();
  ListRemove(_joints, j, &HingeJoint::_listIndex);
  ListRemove(_dirtyJoints, j, &HingeJoint::_dirtyIndex);
  j._world = nullptr;
}

void PhysicsWorldImpl::MarkDirty(HingeJoint& j) {
  if (j._world == this) ListAdd(_dirtyJoints, j, &HingeJoint::_dirtyIndex);
}

// ---- placing colliders and bodies ------------------------------------------------------------

void PhysicsWorldImpl::Flush() {
  if (!_dirtyColliders.empty()) {
    // The list is moved away and the indexes reset before any work, so that something marked dirty
    // during the loop goes into a new list.
    auto list = std::move(_dirtyColliders);
    _dirtyColliders.clear();
    for (Collider* c : list) c->_dirtyIndex = -1;
    // Sorting by creation order makes the result independent of the order in which things were
    // marked.
    std::sort(list.begin(), list.end(),
              [](const Collider* a, const Collider* b) { return a->_creationOrder < b->_creationOrder; });
    for (Collider* c : list) Place(*c);
  }
  // Placing colliders marks their bodies dirty, so bodies come second and each is rebuilt once
  // however many of its colliders changed.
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
  // Joints come last because they need their bodies in the world. TakeOut removed the joints of
  // rebuilt bodies, and the loop above has marked those again.
  if (!_dirtyJoints.empty()) {
    auto list = std::move(_dirtyJoints);
    _dirtyJoints.clear();
    for (HingeJoint* j : list) j->_dirtyIndex = -1;
    for (HingeJoint* j : list) j->Build();
  }
}

void PhysicsWorldImpl::Place(Collider& c) {
  Unplace(c);
  Transform& t = c.GetTransform();
  Vec3 scale = t.LossyScale();
  // The scale is built into the shape, so a new scale needs a new shape. The old one can be
  // replaced here because Unplace has already taken it out of Bullet.
  if (!c._shape || c._shapeDirty || scale != c._shapeScale) {
    c._shape = c.CreateShape(scale);
    c._shapeScale = scale;
    c._shapeDirty = false;
    if (c._shape) c._shape->setUserPointer(&c);
  }
  c._syncedVersion = t.WorldVersion();
  c._syncedLayer = c.Object().Layer();
  // Without a shape the collider stays registered but Out until it is marked dirty again.
  if (!c._shape) return;
  Rigidbody* owner = c.AttachedRigidbody();
  if (owner && owner->_world != this) return;  // its body is switched off: it waits with it
  c._body = owner;
  if (owner && !c._isTrigger) {
    c._placement = Collider::Placement::Solid;
    c._onBodyObject = &owner->Object() == &c.Object();
    owner->_solids.push_back(&c);
    // The body leaves Bullet before its shape changes; Rebuild puts it back later in the same
    // Flush.
    TakeOut(*owner);
    MarkDirty(*owner);
    return;
  }
  c._placement = owner ? Collider::Placement::Follower : Collider::Placement::Static;
  if (owner) owner->_followers.push_back(&c);
  AddOwnObject(c);
}

// Undoes whatever Place did and ends with Out, so a second call changes nothing.
void PhysicsWorldImpl::Unplace(Collider& c) {
  // A collider in a body's shape, or following one, is listed by that body: else its body is gone.
  SHARDSHOT_ASSERT(c._placement != Collider::Placement::Solid ||
                       (c._body && std::find(c._body->_solids.begin(), c._body->_solids.end(), &c) != c._body->_solids.end()),
                   "a collider in a body's shape that the body does not list");
  SHARDSHOT_ASSERT(c._placement != Collider::Placement::Follower ||
                       (c._body && std::find(c._body->_followers.begin(), c._body->_followers.end(), &c) != c._body->_followers.end()),
                   "a collider following a body that does not list it");
  if (c._placement != Collider::Placement::Out) ++_departures;
  switch (c._placement) {
    case Collider::Placement::Out:
      break;
    case Collider::Placement::Static:
    case Collider::Placement::Follower:
      _bt->world.removeCollisionObject(c._own.get());
      // Bodies resting on a static collider must notice that it is gone. A follower is a trigger,
      // so nothing rests on it.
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

void PhysicsWorldImpl::AddOwnObject(Collider& c) {
  if (!c._own) c._own = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c._own;
  bool follower = c._placement == Collider::Placement::Follower;
  o.setCollisionShape(c._shape.get());
  // Without contact response a trigger still reports overlaps but pushes nothing.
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
  // Posed before it is added, so that the broadphase starts with the right box; PoseOwnObject
  // skips its box update while there is no handle.
  PoseOwnObject(c);
  SHARDSHOT_ASSERT(!o.getBroadphaseHandle(), "a collider handed to Bullet while Bullet still holds it");
  _btUsed = true;
  // Groups and masks are left wide open because PairFilter decides by layer.
  _bt->world.addCollisionObject(&o, kAllGroups, kAllGroups);
}

void PhysicsWorldImpl::PoseOwnObject(Collider& c) {
  const Transform& t = c.GetTransform();
  btTransform pose = ToBt(t.TransformPoint(c.ShapeCenter()), t.Rotation());
  c._own->setWorldTransform(pose);
  c._own->setInterpolationWorldTransform(pose);
  if (c._own->getBroadphaseHandle()) _bt->world.updateSingleAabb(c._own.get());
}

void PhysicsWorldImpl::TakeOut(Rigidbody& b) {
  if (!b._inWorld) return;
  for (HingeJoint* j : _joints)
    if (j->Uses(b)) j->Remove();
  btVector3 min, max;
  b._rb->getAabb(min, max);
  _bt->world.removeRigidBody(b._rb.get());
  b._inWorld = false;
  // Runs after the removal, so the search finds the neighbours but not the body itself.
  WakeInBox(FromBt(min), FromBt(max));
}

void PhysicsWorldImpl::WakeAroundOwnObject(Collider& c) {
  btVector3 min, max;
  // The box comes from the shape and pose, not from the broadphase, so this also works for an
  // object that was just removed.
  c._own->getCollisionShape()->getAabb(c._own->getWorldTransform(), min, max);
  WakeInBox(FromBt(min), FromBt(max));
}

void PhysicsWorldImpl::WakeInBox(const Vec3& min, const Vec3& max) {
  Waker waker;
  // The margin catches bodies that rest without quite touching: one whose box starts 0.03 above
  // the tested box is still woken.
  Vec3 slack(0.05f);
  _bt->broadphase.aabbTest(ToBt(min - slack), ToBt(max + slack), waker);
}

// ---- the step --------------------------------------------------------------------------------

void PhysicsWorldImpl::TakeInMoves() {
  // Both loops below only mark what needs placing again; the Flush at the end does it, so _solids
  // does not change while it is walked.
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
    // A queued MovePosition or MoveRotation has not touched the transform yet, so the version
    // alone would miss it.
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
    // A solid part has no proxy in Bullet; the layer of its body counts instead.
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

void PhysicsWorldImpl::StepBullet(float dt) {
  // A step without length keeps queued forces for the next one.
  if (dt <= 0) return;
  _btUsed = true;
  // Queued pushes are applied once with the whole dt, not per sub-step: a force of 10 on mass 2
  // over 0.04 s adds 0.2 to the velocity however many sub-steps follow.
  for (Rigidbody* b : _pending) {
    b->ApplyPending(dt);
    b->_pendingIndex = -1;
  }
  _pending.clear();
  // Rounds up to whole fixed steps, with slack for rounding noise: 2.5 steps' worth of time gives
  // 3, while 1.0005 still gives 1. At the kMaxSubsteps cap the sub-steps get longer and no time is
  // dropped.
  int substeps = std::clamp(static_cast<int>(std::ceil(dt / Time::kFixedDeltaTime - 1e-3f)), 1, PhysicsWorld::kMaxSubsteps);
  float h = dt / substeps;
  for (int i = 0; i < substeps; ++i) {
    // With one sub-step the body already stands at its target. With four it is set to 1/4, 2/4,
    // 3/4 and the whole move, so Bullet sees an even speed instead of one jump.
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

void PhysicsWorldImpl::WriteBack() {
  // Parents first, so that a child body placed after its parent keeps its own pose.
  std::vector<std::pair<int, Rigidbody*>> nested;
  for (Rigidbody* b : _bodies) {
    if (!b->_inWorld) continue;
    if (b->_isKinematic) {
      // Only a queued move has to reach the transform; otherwise the transform was where the pose
      // came from.
      if (b->_movePosition || b->_moveRotation) b->WriteToTransform();
      continue;
    }
    // A sleeping body has not moved, so its transform is left alone and keeps its version.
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
  // Dynamic bodies without a parent were written in the loop above. Nested ones follow by depth:
  // 2, 1, 2 becomes 1, 2, 2.
  std::stable_sort(nested.begin(), nested.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : nested) b->WriteToTransform();
}

// Solid colliders of one body share that body's id, since Bullet knows them as a single object.
uint32_t PhysicsWorldImpl::PlacedId(const Collider& c) {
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

}  // namespace shardshot
