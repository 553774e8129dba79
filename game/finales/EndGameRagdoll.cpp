/*
 * Turns an animated giant into loose physics bodies and reports the end of its flight. Prepare
 * builds the hidden shard copies once, whichever of Start, SetAnimatorSpeed, Kick or Collide comes
 * first. Kick launches the body and starts the shedding and vibration routines; a bonus target or
 * the catch volume then leads to Collide, which lands it. Completion has two routes, the delay set
 * in Collide and the height check in Update, and both use completeEventInvoked so that only one
 * raises the event.
 */
#include "game/finales/EndGameRagdoll.h"

#include "engine/anim/AnimController.h"
#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/Haptics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "game/base/GInvoke.h"
#include "game/economy/BonusManager.h"
#include "game/finales/BonusInformation.h"
#include "game/screens/ConfettiActivateUc.h"
#include "game/services/PlayStats.h"
#include "game/services/TremblingManager.h"

namespace shardshot::KickEndGame {

const int EndGameRagdoll::KickKey = AnimController::StringToHash("Kick");

namespace {
constexpr const char* SlowDestroyName = "SlowDestroy";
constexpr const char* VibrationName = "Vibration";

// The static stand-in of a skinned part: its current pose baked, drawn by a renderer of its own
// that stays hidden until the part breaks loose.
MeshRenderer& StaticCopy(SkinnedMeshRenderer& skinned, MeshHolder& holder) {
  holder.SetMesh(skinned.BakeMesh());
  MeshRenderer& renderer = skinned.Object().AddComponent<MeshRenderer>();
  renderer.SetMaterial(skinned.GetMaterial());
  renderer.SetEnabled(false);
  return renderer;
}

// Out of the figure: loose debris at its world pose, moved by `offset`.
void Detach(SceneObject& object, const Vec3& offset) {
  object.SetLayer(Layers::Debris);
  Transform& t = object.GetTransform();
  t.SetParent(nullptr);
  // With no parent, the local position is the world position, so `offset` counts along the world
  // axes. Added before the unparenting, it would be taken in the parent's space.
  t.SetLocalPosition(t.LocalPosition() + offset);
}
}  // namespace

void EndGameRagdoll::Describe(Fields& f) {
  f("mainBone", mainBone);
  f("skinnedMeshRenderers", skinnedMeshRenderers);
  f("bodySkinnedMeshRenderers", bodySkinnedMeshRenderers);
  f("shift", shift, Between(-100, 100));
}

Vec3 EndGameRagdoll::KickForce(float force) {
  // The base keeps an empty bar from giving no kick at all: 0 gives strength 0.15 and a force of
  // (0, 60, 240), while 1 gives 1.15 and (0, 460, 1840).
  const float strength = force + KickBase;
  return Vec3(0, KickLift * strength, KickPush * strength);
}

void EndGameRagdoll::Start() { Prepare(); }

void EndGameRagdoll::Prepare() {
  if (_prepared) return;
  _prepared = true;
  SceneObject& self = Object();
  if (SceneObject* player = self.GetEngine().FindWithTag("Player"))
    _confettiActivateUc = MakeRef(player->GetComponentInChildren<ConfettiActivateUc>(true));
  // The level's confetti sits on its win screen when the rig carries none.
  if (!_confettiActivateUc) _confettiActivateUc = MakeRef(self.GetEngine().FindObjectOfType<ConfettiActivateUc>(true));
  _capsuleCollider = MakeRef(GetComponent<CapsuleCollider>());
  if (!_capsuleCollider) Log::Error("EndGameRagdoll: the giant '{}' has no CapsuleCollider", self.Name());

  for (const Ref<SkinnedMeshRenderer>& part : skinnedMeshRenderers) {
    if (!part) continue;
    SceneObject& object = part->Object();
    MeshHolder& holder = object.AddComponent<MeshHolder>();
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    BoxCollider& box = object.AddComponent<BoxCollider>();
    // The box takes the size of the part's shared mesh; a part without one keeps the collider's
    // defaults.
    if (const auto& mesh = part->SharedMesh()) {
      const Bounds& b = mesh->bounds;
      box.SetCenter(b.Center());
      box.SetSize(b.Size());
    }
    // Baked during preparation, so a shard shows the pose of that moment and not the one at the
    // kick.
    MeshRenderer& renderer = StaticCopy(*part, holder);
    _shards.push_back({part, MakeRef(&holder), MakeRef(&renderer), MakeRef(&box), MakeRef(&body)});
  }

  _mainRigidbody = MakeRef(GetComponent<Rigidbody>());
  if (!_mainRigidbody) Log::Error("EndGameRagdoll: the giant '{}' has no Rigidbody", self.Name());
  _animator = MakeRef(GetComponentInChildren<AnimController>(true));
  // Collected after the loop above has added the shards' bodies, so those under the giant are in
  // the list too and get the same drag settings.
  for (Rigidbody* body : self.GetComponentsInChildren<Rigidbody>(true)) {
    body->SetIsKinematic(true);
    body->SetDrag(0);
    body->SetAngularDrag(0);
    _rigidbodies.push_back(MakeRef(body));
  }
}

void EndGameRagdoll::SetAnimatorSpeed(float speed) {
  // May be called before Start has run; without this the animator would not be found yet and the
  // speed would be lost.
  Prepare();
  if (_animator) _animator->SetSpeed(speed);
}

void EndGameRagdoll::Kick(float force) {
  Prepare();
  if (_kicked) return;
  _kicked = true;
  StartRoutine(SlowDestroyName, SlowDestroy());
  StartRoutine(VibrationName, Vibration());
  Time::Get().timeScale = FlightTimeScale;
  if (_mainRigidbody) {
    // A kinematic body does not respond to forces, so it is released before the push.
    _mainRigidbody->SetIsKinematic(false);
    _mainRigidbody->AddForce(KickForce(force));
  }
  if (_animator) _animator->SetTrigger(KickKey);
  // Shards move by half of `shift`, while the pieces shed later move by all of it.
  for (ShardStruct& shard : _shards) ReleaseShard(shard, shift * 0.5f);
}

void EndGameRagdoll::ReleaseShard(ShardStruct& shard, const Vec3& offset) {
  if (!shard.skinnedMeshRenderer) return;
  Detach(shard.skinnedMeshRenderer->Object(), offset);
  shard.skinnedMeshRenderer->SetEnabled(false);
  if (shard.meshRenderer) shard.meshRenderer->SetEnabled(true);
  if (shard.rigidbody) shard.rigidbody->SetIsKinematic(false);
}

// Unlike a shard, a body piece is baked at the moment it comes off, while still attached, so it
// keeps its pose in flight. Its new body stays kinematic until the piece is detached and its
// renderers are swapped.
void EndGameRagdoll::ShedPiece(SkinnedMeshRenderer& renderer) {
  SceneObject& object = renderer.Object();
  MeshHolder& holder = object.AddComponent<MeshHolder>();
  Rigidbody& body = object.AddComponent<Rigidbody>();
  body.SetIsKinematic(true);
  MeshRenderer& copy = StaticCopy(renderer, holder);
  Detach(object, shift);
  renderer.SetEnabled(false);
  copy.SetEnabled(true);
  body.SetIsKinematic(false);
}

Routine EndGameRagdoll::SlowDestroy() {
  // Indices, not iterators: the list is authored and left alone, but a shed piece is checked
  // afresh each time round.
  for (size_t i = 0; i < bodySkinnedMeshRenderers.size(); ++i) {
    SkinnedMeshRenderer* renderer = bodySkinnedMeshRenderers[i].Get();
    // A MeshHolder marks a part that was already converted, by ShedPiece or as a shard in Prepare,
    // so a part in both lists is skipped, without a wait.
    if (!renderer || renderer->Object().GetComponent<MeshHolder>()) continue;  // already loose
    ShedPiece(*renderer);
    // Scaled time: at the flight's double speed, 0.05 s passes in 0.025 real seconds.
    co_await Wait::Seconds(ShedSeconds);
  }
}

Routine EndGameRagdoll::Vibration() {
  // Ends by itself once Collide disables the capsule, which is why Collide stops only the shedding
  // by name.
  while (_capsuleCollider && _capsuleCollider->Enabled()) {
    Haptics::Of(Object().GetEngine()).Pulse(HapticStrength::Medium);
    co_await Wait::NextFrame();
  }
}

void EndGameRagdoll::OnCollisionEnter(const Collision& c) {
  // Collide disables the capsule, so later contacts stop here and the first target hit decides the
  // multiplier.
  if (!_capsuleCollider || !_capsuleCollider->Enabled() || !c.other) return;
  if (_kicked && c.other->Layer() != BonusLayer) return;
  const EndGame::BonusInformation* bonus = c.other->GetComponent<EndGame::BonusInformation>();
  if (!bonus) return;
  BonusManager::SetBonus(bonus->bonusMultiply);
  ++PlayStats::Current().finaleTargetsHit;
  Collide();
}

void EndGameRagdoll::OnTriggerEnter(Component& otherCollider) {
  // The catch volume lands the giant without storing a multiplier or counting a target hit.
  if (otherCollider.HasObject() && otherCollider.Object().CompareTag("EndGame")) Collide();
}

void EndGameRagdoll::Collide() {
  Prepare();
  Time::Get().timeScale = 1;
  if (_confettiActivateUc) _confettiActivateUc->Activate();
  TremblingManager::Instance().Trembling(TremblingManager::TremblingType::Medium);
  Haptics::Of(Object().GetEngine()).Pulse(HapticStrength::Light);
  StopRoutine(SlowDestroyName);
  broadView.Invoke();
  if (_capsuleCollider) _capsuleCollider->SetEnabled(false);
  ActivateRagdoll();
  if (!completeEventInvoked) {
    GInvoke::Delay(*this, [this] { RaiseComplete(); }, CompleteDelay);
    // Set when the completion is scheduled, not when it is raised, so a giant that drops below the
    // fall-out height during the three seconds does not complete early through Update.
    completeEventInvoked = true;
  }
}

void EndGameRagdoll::ActivateRagdoll() {
  // The animator goes first, as it would otherwise keep posing the bones against the physics.
  if (_animator) _animator->SetEnabled(false);
  for (const Ref<Rigidbody>& body : _rigidbodies)
    if (body) body->SetIsKinematic(false);
}

void EndGameRagdoll::Update() {
  if (completeEventInvoked || GetTransform().Position().y >= FallOutHeight) return;
  completeEventInvoked = true;
  RaiseComplete();
}

void EndGameRagdoll::RaiseComplete() { completeEvent.Invoke(); }

}  // namespace shardshot::KickEndGame
