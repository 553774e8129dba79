#include "engine/physics/PhysicsContacts.h"

#include <btBulletDynamicsCommon.h>

#include <exception>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

namespace {

// A contact starts when the surfaces meet; it lasts while Bullet keeps any point of the pair
// (which it does until they are a little apart), so resting bodies do not flicker in and out.
constexpr float kTouchDistance = 0.0f;

uint64_t PairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// The proxy behind an object that carries one of our ids: its user pointer must point back at
// the proxy holding that id, or the pair would be pinned on the wrong collider.
const PhysicsProxy& OwnProxy(const btCollisionObject* o, int id) {
  const PhysicsProxy* proxy = ProxyOf(o);
  SHARDSHOT_ASSERT(proxy && proxy->id == uint32_t(id), "a Bullet object's user pointer does not lead back to its id");
  return *proxy;
}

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

void PhysicsContacts::Collect(btCollisionDispatcher& dispatcher) {
  ++_step;
  _records.clear();
  // The walk waits on memory more than it computes: it goes in passes whose loads do not
  // depend on each other, so that many are on their way at once.
  btPersistentManifold** all = dispatcher.getInternalManifoldPointer();
  int manifolds = dispatcher.getNumManifolds();
  _touching.clear();
  for (int i = 0; i < manifolds; ++i)
    if (all[i]->getNumContacts() > 0) _touching.push_back({all[i], 0, 0});
  // Each object carries its proxy's id, so a known pair is found without reaching the proxies.
  for (auto& t : _touching) {
    t.id0 = t.manifold->getBody0()->getUserIndex();
    t.id1 = t.manifold->getBody1()->getUserIndex();
  }
  for (const auto& t : _touching) {
    btPersistentManifold* m = t.manifold;
    int id0 = t.id0, id1 = t.id1;
    if (id0 <= 0 || id1 <= 0) continue;
    int count = m->getNumContacts();
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    auto it = _pairs.find(PairKey(id0, id1));
    bool entered = it == _pairs.end();
    if (!entered) {
      it->second.step = _step;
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
    Pair* pair;
    bool swapped = false;  // the manifold has the pair's second collider first
    if (entered) {
      const PhysicsProxy& p0 = OwnProxy(o0, id0);
      const PhysicsProxy& p1 = OwnProxy(o1, id1);
      Collider* c0 = ColliderAt(p0, pt.m_index0);
      Collider* c1 = ColliderAt(p1, pt.m_index1);
      if (!c0 || !c1) continue;
      pair = &_pairs.emplace(PairKey(id0, id1), Pair{}).first->second;
      *pair = {_step, c0, c1, uint32_t(id0), uint32_t(id1), c0->Life(), c1->Life(), p0.trigger || p1.trigger,
               !p0.collider, !p1.collider};
    } else {
      pair = &it->second;
      swapped = pair->idA != uint32_t(id0);
      // A compound body reports the part it touches with now.
      auto follow = [&](const btCollisionObject* o, int id, int index, Collider*& stored,
                        std::weak_ptr<const void>& life) {
        Collider* now = ColliderAt(OwnProxy(o, id), index);
        if (now && now != stored) {
          stored = now;
          life = now->Life();
        }
      };
      if (pair->compoundA)
        follow(swapped ? o1 : o0, swapped ? id1 : id0, swapped ? pt.m_index1 : pt.m_index0, pair->a, pair->lifeA);
      if (pair->compoundB)
        follow(swapped ? o0 : o1, swapped ? id0 : id1, swapped ? pt.m_index0 : pt.m_index1, pair->b, pair->lifeB);
    }
    Record r{entered ? Phase::Enter : Phase::Stay, pair->trigger, swapped ? pair->b : pair->a,
             swapped ? pair->a : pair->b, uint32_t(id0), uint32_t(id1)};
    r.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    r.normal = FromBt(pt.m_normalWorldOnB);
    r.impulse = impulse;
    _records.push_back(r);
  }
  for (auto it = _pairs.begin(); it != _pairs.end();) {
    Pair& pair = it->second;
    if (pair.step == _step) {
      ++it;
      continue;
    }
    // A pair that ended because one side left the world (disabled, destroyed) ends silently.
    bool bothStay = !pair.lifeA.expired() && !pair.lifeB.expired();
    if (bothStay && PhysicsWorldImpl::PlacedId(*pair.a) == pair.idA && PhysicsWorldImpl::PlacedId(*pair.b) == pair.idB)
      _records.push_back({Phase::Exit, pair.trigger, pair.a, pair.b, pair.idA, pair.idB});
    it = _pairs.erase(it);
  }
}

void PhysicsContacts::Deliver(const PhysicsWorldImpl& world) {
  unsigned epoch = world.Epoch();
  uint64_t departures = world.Departures();
  auto receivers = [](Collider& c, auto&& deliver) {
    deliver(c.Object());
    if (c._body && &c._body->Object() != &c.Object()) deliver(c._body->Object());
  };
  for (size_t i = 0; i < _records.size(); ++i) {
    const Record r = _records[i];
    for (int side = 0; side < 2; ++side) {
      // Memory stays valid until the end of the frame; once a call-in has taken something out
      // of the world, each pair is checked and one with a side gone is skipped.
      if (world.Epoch() != epoch) return;
      if (world.Departures() != departures &&
          (PhysicsWorldImpl::PlacedId(*r.a) != r.idA || PhysicsWorldImpl::PlacedId(*r.b) != r.idB))
        break;
      Collider& self = side == 0 ? *r.a : *r.b;
      Collider& other = side == 0 ? *r.b : *r.a;
      if (r.trigger) {
        const char* what = r.phase == Phase::Enter  ? "OnTriggerEnter"
                           : r.phase == Phase::Stay ? "OnTriggerStay"
                                                    : "OnTriggerExit";
        receivers(self, [&](SceneObject& o) {
          CallComponents(o, what, [&](Component& c) {
            if (r.phase == Phase::Enter) c.OnTriggerEnter(other);
            else if (r.phase == Phase::Stay) c.OnTriggerStay(other);
            else c.OnTriggerExit(other);
          });
        });
      } else {
        Collision hit;
        hit.other = &other.Object();
        hit.otherCollider = &other;
        hit.point = r.point;
        hit.normal = side == 0 ? r.normal : -r.normal;
        Vec3 selfVelocity = self._body ? self._body->_stepStartVelocity : Vec3(0);
        Vec3 otherVelocity = other._body ? other._body->_stepStartVelocity : Vec3(0);
        hit.relativeVelocity = otherVelocity - selfVelocity;
        hit.impulse = r.impulse;
        const char* what = r.phase == Phase::Enter  ? "OnCollisionEnter"
                           : r.phase == Phase::Stay ? "OnCollisionStay"
                                                    : "OnCollisionExit";
        receivers(self, [&](SceneObject& o) {
          CallComponents(o, what, [&](Component& c) {
            if (r.phase == Phase::Enter) c.OnCollisionEnter(hit);
            else if (r.phase == Phase::Stay) c.OnCollisionStay(hit);
            else c.OnCollisionExit(hit);
          });
        });
      }
    }
  }
}

}  // namespace shardshot
