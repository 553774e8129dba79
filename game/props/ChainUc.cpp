/*
 * Start collects the joint, bodies and box colliders of the hierarchy, inactive ones included, and
 * Destroy later changes them all in one step. Destroy comes in through the message offered in
 * Awake, and _cut makes it work only once.
 */
#include "game/props/ChainUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Outline.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void ChainUc::Describe(Fields& f) { f("sparksTemplate", sparksTemplate); }

void ChainUc::Awake() {
  Offer("Destroy", [this] { Destroy(); });
}

void ChainUc::Start() {
  // Added only when the object has none, so an outline set up beforehand is kept and not doubled.
  if (!Object().GetComponent<Outline>()) Object().AddComponent<Outline>();
  _hingeJoint = MakeRef(Object().GetComponentInChildren<HingeJoint>(true));
  _chainRigidbody.clear();
  for (Rigidbody* body : Object().GetComponentsInChildren<Rigidbody>(true)) _chainRigidbody.push_back(MakeRef(body));
  _boxColliders.clear();
  for (BoxCollider* c : Object().GetComponentsInChildren<BoxCollider>(true)) _boxColliders.push_back(MakeRef(c));
}

void ChainUc::Destroy() {
  // A second shot at a falling chain finds no joint and nothing left to loosen.
  if (_cut) return;
  _cut = true;
  ++PlayStats::Current().chainsCut;
  Engine& engine = Object().GetEngine();
  // The joint has to go as well as the kinematic state, or the freed bodies would still hang from
  // the hinge.
  if (_hingeJoint) engine.Destroy(*_hingeJoint);
  // With no template, or one that does not load, the chain is still cut, just without sparks.
  if (!sparksTemplate.Empty())
    if (auto sparks = Resources::Current().Load(sparksTemplate))
      sparks->Instantiate(engine, GetTransform().Position(), math::Identity());
  for (const Ref<Rigidbody>& body : _chainRigidbody)
    if (body) body->SetIsKinematic(false);
  // As triggers the colliders would let the falling chain pass through the ground; turned solid,
  // they let it land and collide.
  for (const Ref<BoxCollider>& c : _boxColliders)
    if (c) c->SetIsTrigger(false);
}

}  // namespace shardshot
