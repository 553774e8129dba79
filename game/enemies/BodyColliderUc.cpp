/*
 * Turns hits on an enemy's body part into lost health, loose mesh pieces, hit reactions and
 * finally the part's removal. Setup bakes a hidden physics copy of every piece and must run before
 * hits count, since it also finds the enemy. Destroy then takes each hit: it plays the reaction,
 * subtracts the damage and either breaks the layers that health has passed or hands over to
 * PartDestroyed. Calls into the enemy can come back and remove this part midway, so _gone is
 * checked again after them, and _goingOff shuts out hits during the part's own explosion.
 */
#include "game/enemies/BodyColliderUc.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/SkinnedMeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/MeshRenderer.h"
#include "game/economy/Fragment.h"
#include "game/enemies/EnemyAnimStates.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/base/GEventPool.h"
#include "game/base/GInvoke.h"
#include "game/level/GameEvents.h"
#include "game/props/AreaDestroyerUc.h"
#include "game/props/BeautifulDestroyer.h"
#include "game/props/GroundUc.h"
#include "game/screens/CoinPoolUc.h"
#include "game/screens/PerfectHit.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/SoundManager.h"

namespace shardshot {

namespace {

constexpr int HighDamage = 10000;
constexpr float PieceAngularDrag = 10;
constexpr Vec3 HitPush{0, 0, -2000};
constexpr float ManyCoinsDrop = 1.5f;
constexpr int WaveDamage = 30;
constexpr float ReactorSlowMotionLength = 0.4f;
constexpr int DestructionsToKill = 3;

// The short slow motion of a perfect body shot.
void LightSlowMotion() {
  // Both delays count from this call, so the slow stretch runs from 0.2 to 0.6; the scale then
  // goes to 1, whatever it was before.
  GInvoke::Delay([] { Time::Get().timeScale = 0.4f; }, 0.2f);
  GInvoke::Delay([] { Time::Get().timeScale = 1; }, 0.6f);
}

// The static copy on a piece's object: a plain mesh renderer, not the skinned one itself.
MeshRenderer& StaticRenderer(SceneObject& object) {
  for (MeshRenderer* r : object.GetComponents<MeshRenderer>())
    if (!dynamic_cast<SkinnedMeshRenderer*>(r)) return *r;
  return object.AddComponent<MeshRenderer>();
}

// A component already on the object is kept with its own settings, so an authored box size is what
// colliderMultiply later scales.
template <typename T>
T& GetOrAdd(SceneObject& object) {
  if (T* c = object.GetComponent<T>()) return *c;
  return object.AddComponent<T>();
}
}  // namespace

void BodyColliderUc::LayerStruct::Describe(Fields& f) {
  f("name", name);
  f("skinnedMeshRenderers", skinnedMeshRenderers);
}

BodyColliderUc::ExtendedSkinnedMeshRenderer::ExtendedSkinnedMeshRenderer(
    SkinnedMeshRenderer& skinnedMeshRenderer, MeshRenderer& meshRenderer, MeshHolder& meshHolder,
    BoxCollider& boxCollider, Rigidbody& rigidbody, float colliderMultiply, float drag, const Vec3& addRelativePosition)
    : _skinnedMeshRenderer(MakeRef(&skinnedMeshRenderer)),
      _meshRenderer(MakeRef(&meshRenderer)),
      _boxCollider(MakeRef(&boxCollider)),
      _rigidbody(MakeRef(&rigidbody)),
      _transform(skinnedMeshRenderer.Object().GetTransformRef()) {
  // The pose is frozen here, at setup; the loose piece later shows this shape, not the pose of the
  // moment it breaks off.
  meshHolder.SetMesh(skinnedMeshRenderer.BakeMesh());
  meshRenderer.SetMesh(nullptr);  // draws the held bake
  meshRenderer.SetMaterial(skinnedMeshRenderer.GetMaterial());
  meshRenderer.SetEnabled(false);
  _transform->Translate(addRelativePosition);
  SceneObject& object = skinnedMeshRenderer.Object();
  if (!object.GetComponent<GroundUc>()) object.AddComponent<GroundUc>();
  boxCollider.SetEnabled(false);
  // Scales the size the box has now, so building the same piece twice would scale it twice.
  boxCollider.SetSize(boxCollider.Size() * colliderMultiply);
  rigidbody.SetDrag(drag);
  rigidbody.SetAngularDrag(PieceAngularDrag);
  rigidbody.SetIsKinematic(true);
  // Until it breaks loose the piece rides its bone with nothing to touch: its body stays out of
  // the simulation, which would otherwise move a hundred idle bodies with every enemy.
  rigidbody.SetEnabled(false);
}

void BodyColliderUc::ExtendedSkinnedMeshRenderer::ActivatePhysics(bool beautifulDestroy) {
  // The kinematic flag doubles as the "not yet released" mark: the constructor sets it and the
  // release below clears it, so a second call stops here.
  if (!_skinnedMeshRenderer || !_rigidbody || !_rigidbody->IsKinematic()) return;
  _rigidbody->SetEnabled(true);
  _skinnedMeshRenderer->SetEnabled(false);
  if (_meshRenderer) _meshRenderer->SetEnabled(true);
  if (_boxCollider) _boxCollider->SetEnabled(true);
  _rigidbody->SetUseGravity(true);
  _rigidbody->SetIsKinematic(false);
  // Leaves the bone, so the animation no longer carries the piece along.
  _transform->SetParent(nullptr);
  // Loose, the piece is debris: it lands on the ground but no longer stops the aim ray, which
  // would otherwise spend the player's shots on the rubble in front of the next enemy.
  _transform->Object().SetLayer(Layers::Debris);
  // While a finale follows the level, every loose piece becomes a sword fragment.
  if (AnalyticsManager::Instance().GetEndGameState() == EndGameState::Yes)
    _transform->Object().AddComponent<Fragment>();
  if (beautifulDestroy) _transform->Object().AddComponent<BeautifulDestroyer>();
}

void BodyColliderUc::ExtendedLayerStruct::Destroy(bool beautifulDestroy) {
  _destroyed = true;
  // Breaking a layer twice is harmless because each piece checks its own body; SuperDestroy relies
  // on this and does not look at _destroyed.
  for (ExtendedSkinnedMeshRenderer& piece : _extendedSkinnedMeshRenderers) piece.ActivatePhysics(beautifulDestroy);
}

void BodyColliderUc::Describe(Fields& f) {
  f("lightEnemy", lightEnemy);
  f("disableSlowMotion", disableSlowMotion);
  f("delay", delay, Between(0, 60));
  f("slowMotionForce", slowMotionForce, Between(0, 10000));
  f("addRelativePosition", addRelativePosition, Between(-100, 100));
  f("beautifulDestroy", beautifulDestroy);
  f("reportHighDamage", reportHighDamage);
  f("colliderMultiply", colliderMultiply, Above(0, 100));
  f("getCoins", getCoins);
  f("bonusBoss", bonusBoss);
  f("immortality", immortality);
  f("testDrag", testDrag, Between(0, 10000));
  f("layerHealth", layerHealth, Between(1, 1000));
  f("waveRadius", waveRadius, Between(0, 1000));
  f("layers", layers);
  f("reactor", reactor);
  f("customReactor", customReactor);
  f("achillesHeel", achillesHeel);
  f("bindBodyCollider", bindBodyCollider);
  f("animationType", animationType);
  f("afterAnimationType", afterAnimationType);
}

void BodyColliderUc::Start() { Setup(); }

void BodyColliderUc::Setup() {
  // A second run would append every layer again and scale the boxes once more.
  if (_setUp) return;
  _setUp = true;
  Object().SetTag("Enemy");
  _capsuleCollider = MakeRef(GetComponent<CapsuleCollider>());
  _enemy = MakeRef(GetComponentInParent<EnemyUc>());
  if (_enemy) _animator = MakeRef(_enemy->GetAnimator());

  // Empty layers go before health is counted, so they cost no hits and layers and _extendedLayer
  // share the same indices. A layer holding only null references stays and keeps its share of
  // health.
  std::erase_if(layers, [](const LayerStruct& l) { return l.skinnedMeshRenderers.empty(); });
  _health = _startHealth = static_cast<int>(layers.size()) * layerHealth;
  for (const LayerStruct& layer : layers) {
    // This reference holds only until the next emplace_back, which may move the vector's storage.
    ExtendedLayerStruct& extended = _extendedLayer.emplace_back(layer.name);
    for (const Ref<SkinnedMeshRenderer>& renderer : layer.skinnedMeshRenderers) {
      if (!renderer) continue;
      SceneObject& object = renderer->Object();
      MeshRenderer& meshRenderer = StaticRenderer(object);
      MeshHolder& holder = GetOrAdd<MeshHolder>(object);
      BoxCollider& box = GetOrAdd<BoxCollider>(object);
      Rigidbody& body = GetOrAdd<Rigidbody>(object);
      extended.Add(ExtendedSkinnedMeshRenderer(*renderer, meshRenderer, holder, box, body, colliderMultiply, testDrag,
                                               addRelativePosition));
    }
  }
}

// Worked out afresh on each call: a Dependent core lasts only while bindBodyCollider still refers
// to a part, so the answer can change between two calls.
bool BodyColliderUc::CoreIsImmortal() const {
  return immortality == ImmortalityType::Full ||
         (immortality == ImmortalityType::Dependent && static_cast<bool>(bindBodyCollider));
}

void BodyColliderUc::Destroy(int damage, DamageAnimationType damageAnimationType) {
  if (!EnumInRange(damageAnimationType)) throw std::out_of_range("damageAnimationType");
  if (_gone || _goingOff) return;
  // With no enemy on the parents the hit goes to a SmartBodyColliderUc on the same object, if
  // there is one; this part's own health and layers stay untouched.
  if (!_enemy) {
    if (auto* smart = GetComponent<SmartBodyColliderUc>()) smart->Destroy(damage, damageAnimationType);
    return;
  }
  EnemyUc& enemy = *_enemy;
  enemy.GetDamage();
  if (_gone) return;  // the hit killed the enemy outright (three-shot rule), which broke this part

  // Stays false for a crawling or falling enemy, and without an animator. Such an enemy keeps its
  // current state and is not pushed by OnPuppet below.
  bool reset = false;
  AnimController* animator = _animator.Get();
  if (animator && !animator->IsInState(EnemyAnimStates::Crawl) && !animator->IsInState(EnemyAnimStates::Falling)) {
    animator->Play(EnemyAnimStates::Walk);
    reset = true;
  }

  using ShootPart = AchievementEvents::ShootBodyPartType;
  auto reportPart = [](ShootPart part) {
    GEventPool::SendMessage(AchievementEvents::ShootTheBodyPartEvent{part});
  };
  switch (damageAnimationType) {
    // A barrel gives the same body kick whichever part it reaches, and only gun hits report a body
    // part to the achievements.
    case DamageAnimationType::Barrel:
      if (animator) animator->SetTrigger(BodyKickKey);
      break;
    case DamageAnimationType::Reactor:
      break;
    case DamageAnimationType::Default:
      switch (animationType) {
        case AnimationType::None: break;
        case AnimationType::BodyKick:
          if (animator) animator->SetTrigger(BodyKickKey);
          reportPart(ShootPart::Chest);
          if (lightEnemy) {
            PerfectHit::Instance().Animate(false);
            LightSlowMotion();
          }
          break;
        case AnimationType::LeftKick:
          if (animator) animator->SetTrigger(LeftKickKey);
          reportPart(ShootPart::Hand);
          break;
        case AnimationType::RightKick:
          if (animator) animator->SetTrigger(RightKickKey);
          reportPart(ShootPart::Hand);
          break;
        case AnimationType::LegsKick:
          if (animator) animator->SetTrigger(LegsKickKey);
          reportPart(ShootPart::Leg);
          break;
        case AnimationType::HeadKick:
          if (animator) animator->SetTrigger(BodyKickKey);
          reportPart(ShootPart::Head);
          break;
      }
      break;
  }

  EnemyUc::BodyKickValues kick = enemy.GetBodyKickValues(animationType);
  // The push needs both a gun hit and an enemy that was just put back to Walk.
  if (damageAnimationType == DamageAnimationType::Default && reset)
    enemy.OnPuppet(kick.force, kick.torque, kick.duration);

  if (auto* body = GetComponent<Rigidbody>()) body->AddForce(HitPush, ForceMode::Force);
  Vec3 position = GetTransform().Position();
  if (getCoins && !bonusBoss) CoinPoolUc::Instance().SpawnCoins(position, false);
  // A hit of 10000 or more can drop a second batch of coins, 1.5 units lower, and this one ignores
  // bonusBoss.
  if (damage >= HighDamage && reportHighDamage) {
    if (getCoins) CoinPoolUc::Instance().SpawnCoins(position - math::Up * ManyCoinsDrop, true);
    enemy.ReceiveDamage.Invoke(nullptr);
  }

  _health -= damage;
  if (damageAnimationType == DamageAnimationType::Default) SoundManager::Instance().PlayRocks();
  // Health is never refilled, so an immortal part that has run out comes to PartDestroyed again on
  // each further damaging hit.
  if (_health >= 1) {
    BreakLayersFor(_health);
  } else {
    PartDestroyed(damageAnimationType);
  }
}

// Layer k breaks once health is at or below start − (k + 1) × layerHealth. With three layers of
// 100 the limits are 200, 100 and 0: at health 150 the first layer breaks and the loop stops at
// the second, since 150 > 100. One large hit can break several layers, while the last one holds as
// long as any health is left.
void BodyColliderUc::BreakLayersFor(int health) {
  for (size_t k = 0; k < _extendedLayer.size(); ++k) {
    if (health > _startHealth - static_cast<int>(k + 1) * layerHealth) break;
    if (!_extendedLayer[k]._destroyed) _extendedLayer[k].Destroy(beautifulDestroy);
  }
}

void BodyColliderUc::PartDestroyed(DamageAnimationType damageAnimationType) {
  bool immortal = CoreIsImmortal();
  // An immortal part keeps its last, innermost layer: of three layers, 0 and 1 break and 2 stays
  // on.
  size_t keep = immortal && !_extendedLayer.empty() ? 1 : 0;
  for (size_t k = 0; k + keep < _extendedLayer.size(); ++k)
    if (!_extendedLayer[k]._destroyed) _extendedLayer[k].Destroy(beautifulDestroy);

  if (reactor) {
    // The part goes off once: its own wave must not find it again.
    _goingOff = true;
    Vec3 reactorPosition = reactor->GetTransform().Position();
    PerfectHit::Instance().Animate(animationType == AnimationType::HeadKick);
    // The delayed call gets a copy of the value, not this, because the part may be gone by the
    // time it runs.
    float force = slowMotionForce;
    GInvoke::Delay([force] { Time::Get().timeScale = force; }, delay);
    // With a delay of 1 the time scale changes at 1 and goes back to 1 at 1.4.
    GInvoke::Delay([] { Time::Get().timeScale = 1; }, delay + ReactorSlowMotionLength);
    RemoveCapsule();
    // Only a gun hit starts the explosion and the wave. A part set off by another part's wave
    // arrives as Reactor and sends out none of its own, so waves do not chain.
    if (damageAnimationType == DamageAnimationType::Default) {
      SoundManager::Instance().PlayKill();
      if (!customReactor) {
        if (_enemy) _enemy->Explosion(reactorPosition);
        AreaDestroyerUc::Blast(Object().GetEngine(), GetTransform().Position(), waveRadius, WaveDamage,
                               DamageAnimationType::Reactor);
      }
    }
    if (achillesHeel) {
      // Cleared before the call, so that this weak point kills the enemy only once.
      achillesHeel = false;
      if (_enemy) _enemy->Destroy(reactorPosition);
    }
    // Checked again because the enemy calls above may have ended in SuperDestroy, which destroys
    // the reactor too.
    if (reactor) Object().GetEngine().Destroy(*reactor);
    // With the reference empty, later destructions of an immortal part skip this whole block.
    reactor.Reset();
    _goingOff = false;
  }

  ++_damaged;
  // Only an immortal part gets this far, as others are removed on their first destruction. The
  // test for equality makes the kill happen on the third time and not again on the fourth.
  if (_damaged == DestructionsToKill) {
    Log::Info("Destroy");
    if (_enemy) _enemy->Destroy(GetTransform().Position());
  }
  if (_gone || CoreIsImmortal()) return;

  // Still unbroken only if the core was immortal at the top of this method and no longer is, as
  // when a Dependent part has lost its bound part.
  if (!_extendedLayer.empty() && !_extendedLayer.back()._destroyed) _extendedLayer.back().Destroy(beautifulDestroy);
  if (_animator) {
    if (afterAnimationType == AfterAnimationType::Crawl) _animator->SetTrigger(CrawlKey);
    if (afterAnimationType == AfterAnimationType::Shield) _animator->SetTrigger(ShieldKey);
  }
  Object().SetTag("Untagged");
  DestroyThis();
}

void BodyColliderUc::FullDestroy() {
  customReactor = false;
  // Equals the full starting health, so whatever is left falls to zero or below and the hit runs
  // the normal path, reactor included.
  Destroy(layerHealth * static_cast<int>(layers.size()), DamageAnimationType::Default);
}

void BodyColliderUc::SuperDestroy() {
  if (_gone) return;
  Engine& engine = Object().GetEngine();
  if (reactor) engine.Destroy(*reactor);
  // Skips health, immortality and the destruction count: even a kept core comes loose here.
  for (ExtendedLayerStruct& layer : _extendedLayer) layer.Destroy(beautifulDestroy);
  Object().SetTag("Untagged");
  DestroyThis();
}

void BodyColliderUc::DestroyThis() {
  if (_gone) return;
  // The component lives on until the end of the frame; from here this flag is what turns away
  // further hits and repeated removals.
  _gone = true;
  RemoveCapsule();
  Object().GetEngine().Destroy(*this);
}

void BodyColliderUc::RemoveCapsule() {
  if (!_capsuleCollider) return;
  _capsuleCollider->SetEnabled(false);  // out of the physics world now, not at the end of the frame
  Object().GetEngine().Destroy(*_capsuleCollider);
}

void BodyColliderUc::SetLayerVisible(size_t index, bool visible) {
  // Switches only the animated meshes; the baked copies, health and broken state stay as they are.
  // The at() call throws for an index past the last layer.
  for (const Ref<SkinnedMeshRenderer>& r : layers.at(index).skinnedMeshRenderers)
    if (r) r->SetEnabled(visible);
}

void BodyColliderUc::HideAll() {
  for (size_t i = 0; i < layers.size(); ++i) SetLayerVisible(i, false);
}

void BodyColliderUc::ShowAll() {
  for (size_t i = 0; i < layers.size(); ++i) SetLayerVisible(i, true);
}

void BodyColliderUc::HideSkinnedIndex(size_t index) { SetLayerVisible(index, false); }

void BodyColliderUc::ShowSkinnedIndex(size_t index) { SetLayerVisible(index, true); }

}  // namespace shardshot
