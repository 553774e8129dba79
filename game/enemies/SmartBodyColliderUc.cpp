/*
 * Turns aim rays and blasts into pieces breaking off an enemy's body part. Setup pairs each
 * external renderer with a PartColliderUc and a switched-off collider in _parts, the list of what
 * can still be released. A shot removes the single piece it meets, a blast the front of the list,
 * and ExplosionReactor all that is left, in each case through DestroyPart. The entry points run
 * Setup themselves, so they also work before Start has run.
 */
#include "game/enemies/SmartBodyColliderUc.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/MeshRaycast.h"
#include "engine/physics/Rigidbody.h"
#include "game/base/GEventPool.h"
#include "game/enemies/CustomReactorUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/PartColliderUc.h"
#include "game/level/GameEvents.h"

namespace shardshot {

namespace {
// What the shot follows: the drawn pieces and the parts' own meshes.
constexpr unsigned ShotLayers = Layers::Mask(Layers::VisiblePart) | Layers::Mask(Layers::Enemy);
}  // namespace

SmartBodyColliderUc::PartBody::PartBody(SkinnedMeshRenderer& skinnedMesh, PartColliderUc& logic,
                                        MeshCollider& pieceCollider)
    : SkinnedMesh(MakeRef(&skinnedMesh)), Logic(MakeRef(&logic)), PieceCollider(MakeRef(&pieceCollider)) {}

void SmartBodyColliderUc::Describe(Fields& f) {
  f("externalRenderers", externalRenderers);
  f("mainRenders", mainRenders);
  f("getCoins", getCoins);
  f("lightEnemy", lightEnemy);
  f("reactorAnimationType", reactorAnimationType);
}

void SmartBodyColliderUc::Start() { Setup(); }

bool SmartBodyColliderUc::Setup() {
  // _setUp records the attempt and _ready its success. A failed attempt is not repeated: later
  // calls return false, and Shoot and Destroy then do nothing. A second run would add another
  // PartColliderUc and collider to every piece.
  if (_setUp) return _ready;
  _setUp = true;
  Object().SetTag("Enemy");
  _root = MakeRef(GetComponentInParent<EnemyUc>());
  const BodyColliderUc* layered = GetComponent<BodyColliderUc>();
  if (!layered) {
    Log::Error("{}: a SmartBodyColliderUc without a BodyColliderUc on its object cannot start",
               GetTransform().PathFromRoot());
    return false;
  }
  // Replaces whatever value Describe loaded for this field, so the layered part's setting decides.
  getCoins = layered->getCoins;
  if (_root) _animator = MakeRef(_root->GetAnimator());
  _rigidbody = MakeRef(GetComponent<Rigidbody>());

  _parts.reserve(externalRenderers.size());
  for (const Ref<SkinnedMeshRenderer>& renderer : externalRenderers) {
    if (!renderer) continue;
    SceneObject& piece = renderer->Object();
    PartColliderUc& logic = piece.AddComponent<PartColliderUc>();
    // Added switched off, so it never enters the physics world: the piece stays a drawn mesh
    // and nothing else until it is hit.
    auto hull = std::make_shared<MeshCollider>(renderer->SharedMesh());
    hull->SetEnabled(false);
    auto& pieceCollider = static_cast<MeshCollider&>(piece.AddComponent(std::move(hull)));
    // The link back to this part: RepeatShoot follows it from a piece that was hit to the list
    // that holds it.
    logic.root = Object().GetTransformRef();
    _parts.emplace_back(*renderer, logic, pieceCollider);
  }
  _ready = true;
  return true;
}

void SmartBodyColliderUc::Shoot(const Ray& ray) {
  if (!Setup()) return;
  // Reported before the ray is cast, so the shot counts for the tasks even if it meets no mesh.
  AchievementShoot();
  // The shot follows the drawn meshes, which the part's own capsule never hides: the capsule
  // stays in place and the enemy's body is not rebuilt for every bullet.
  RepeatShoot(ray);
  if (_rigidbody) _rigidbody->AddForce(HitPush, ForceMode::Force);
  // The enemy's velocity is set outright rather than pushed: a part facing +z sends it off at (0,
  // 0, -3).
  if (reactorAnimationType == AnimationType::BodyKick && lightEnemy) {
    if (_animator) _animator->Play(BodyKickKey);
    if (_root)
      if (auto* body = _root->GetComponent<Rigidbody>()) body->SetVelocity(GetTransform().Forward() * -LightKickSpeed);
  }
}

void SmartBodyColliderUc::AchievementShoot() {
  using Part = AchievementEvents::ShootBodyPartType;
  Part part;
  switch (reactorAnimationType) {
    case AnimationType::BodyKick: part = Part::Chest; break;
    case AnimationType::LegsKick: part = Part::Leg; break;
    case AnimationType::HeadKick: part = Part::Head; break;
    case AnimationType::LeftKick:
    case AnimationType::RightKick: part = Part::Hand; break;
    // Other reactions, None among them, have no matching body part, so no event is sent.
    default: return;
  }
  GEventPool::SendMessage(AchievementEvents::ShootTheBodyPartEvent{part});
}

void SmartBodyColliderUc::RepeatShoot(const Ray& ray) {
  auto hit = MeshRaycast::Cast(Object().GetEngine(), ray.origin, ray.direction, ShotReach, ShotLayers);
  if (!hit || !hit->component || !hit->component->HasObject()) return;
  SceneObject& target = hit->component->Object();
  // Set before the shot can be handed on. If this part passes the ray to another and that one's
  // cast meets this part, the flag stops it from coming back, which would otherwise recurse
  // without end.
  _following = true;
  if (PartColliderUc* piece = target.GetComponent<PartColliderUc>()) {
    // Looked up before the piece is released; Forget only compares the pointer with the list
    // entries and does not read through it.
    const SkinnedMeshRenderer* skinned = target.GetComponent<SkinnedMeshRenderer>();
    // The ray may meet a piece of a neighbouring part first: that part is the one to forget it.
    SmartBodyColliderUc* owner = piece->root ? piece->root->Object().GetComponent<SmartBodyColliderUc>() : nullptr;
    piece->DestroyPart(getCoins);
    (owner ? owner : this)->Forget(skinned);
  }
  if (auto* other = target.GetComponent<SmartBodyColliderUc>(); other && other != this && !other->_following)
    other->Shoot(ray);
  if (auto* reactor = target.GetComponent<CustomReactorUc>()) reactor->Destroy();
  _following = false;
}

void SmartBodyColliderUc::Forget(const SkinnedMeshRenderer* piece) {
  // A piece that is no longer listed leaves the list as it is.
  auto it = std::find_if(_parts.begin(), _parts.end(),
                         [piece](const PartBody& p) { return p.SkinnedMesh.Get() == piece; });
  if (it != _parts.end()) _parts.erase(it);
}

void SmartBodyColliderUc::Destroy(int, DamageAnimationType) {
  if (!Setup()) return;
  const int n = Random::Get().Range(MinBlastPieces, MaxBlastPieces);
  // Limits the draw to what is left: with 12 pieces and a draw of 25, all 12 go; an empty list
  // releases none.
  const size_t count = std::min(_parts.size(), static_cast<size_t>(n));
  // Taken off the list first: a release cannot reach back into it.
  std::vector<PartBody> released(_parts.begin(), _parts.begin() + static_cast<std::ptrdiff_t>(count));
  _parts.erase(_parts.begin(), _parts.begin() + static_cast<std::ptrdiff_t>(count));
  for (const PartBody& piece : released)
    if (PartColliderUc* logic = piece.Logic.Get()) logic->DestroyPart(getCoins);
}

EnemyUc* SmartBodyColliderUc::ExplosionReactor() {
  // The result is not checked: after a failed setup the list is empty, but the reaction, the
  // removal of the core and the returned enemy still go through.
  Setup();
  PlayAnimation(reactorAnimationType);
  // Emptied before the first release, so a call coming back into this part finds nothing left to
  // break.
  std::vector<PartBody> released = std::move(_parts);
  _parts.clear();
  for (const PartBody& piece : released)
    if (PartColliderUc* logic = piece.Logic.Get()) logic->DestroyPart(getCoins);
  Engine& engine = Object().GetEngine();
  for (const Ref<SkinnedMeshRenderer>& core : mainRenders)
    if (core) engine.Destroy(core->Object());
  // With both lists empty, a second call has no core to destroy and the visibility commands have
  // nothing to switch.
  externalRenderers.clear();
  mainRenders.clear();
  if (BodyColliderUc* layered = GetComponent<BodyColliderUc>(); layered && layered->reactor)
    engine.Destroy(*layered->reactor);
  return _root.Get();
}

void SmartBodyColliderUc::PlayAnimation(AnimationType animationType) {
  // Checked before any trigger is fired, so a bad value changes nothing.
  if (!EnumInRange(animationType)) throw std::out_of_range("animationType");
  if (AnimController* animator = _animator.Get()) {
    switch (animationType) {
      case AnimationType::LeftKick: animator->SetTrigger(LeftKickKey); break;
      case AnimationType::RightKick: animator->SetTrigger(RightKickKey); break;
      // Leg hits fire CrawlKey, not LegsKickKey. Body and head kicks fire no trigger here but
      // still get the knock-back below.
      case AnimationType::LegsKick: animator->SetTrigger(CrawlKey); break;
      default: break;
    }
  }
  if (EnemyUc* enemy = _root.Get()) {
    EnemyUc::BodyKickValues kick = enemy->GetBodyKickValues(animationType);
    enemy->OnPuppet(kick.force, kick.torque, kick.duration);
  }
}

void SmartBodyColliderUc::SetPiecesVisible(bool visible) {
  // Walks the authored list rather than _parts, so it works before Setup has run.
  for (const Ref<SkinnedMeshRenderer>& r : externalRenderers)
    if (r) r->SetEnabled(visible);
}

void SmartBodyColliderUc::HideSkinnedIndex0() { SetPiecesVisible(false); }

void SmartBodyColliderUc::ShowSkinnedIndex0() { SetPiecesVisible(true); }

}  // namespace shardshot
