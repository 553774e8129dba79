/*
 * Runs an enemy from setup to death. Initialize caches the animator and body parts and picks
 * ragdoll or simple animation; Update then pushes, kills, stops or walks the enemy, in that order.
 * Hits arrive through GetDamage, and most deaths go through Destroy, which breaks whichever set of
 * body parts the gun type has enabled. The flags _dead and _freeze tie it together: the first ends
 * updates for good, the second only holds back walking until Continue.
 */
#include "game/enemies/EnemyUc.h"

#include "engine/anim/AnimController.h"
#include "engine/anim/RagdollPuppet.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemyAnimStates.h"
#include "game/enemies/PuppetControllerUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/base/GEventPool.h"
#include "game/base/GInvoke.h"
#include "game/level/GameEvents.h"
#include "game/level/LevelManager.h"
#include "game/props/GroundUc.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

namespace {
const int BodyKickState = AnimController::StringToHash("BodyKick");
const int LeftKickState = AnimController::StringToHash("LeftKick");
const int RightKickState = AnimController::StringToHash("RightKick");

constexpr float BodyKickPush = -9;
constexpr float ArmKickPush = -3;
constexpr float MinigunSpeedFactor = 0.8f;
constexpr float SlowMotionLength = 0.4f;
constexpr float CorpseLifetime = 5;
constexpr float ShakeRadius = 10;
constexpr size_t ShakeLimit = 200;
constexpr float ShakeSideForce = 10;
constexpr int BombChancePercent = 15;
constexpr int ThreeShotsLastLevelIndex = 9;
constexpr int ThreeShotsHits = 2;

// Slow motion outlives the enemy that caused it, so the time scale always comes back.
void ScheduleSlowMotion(float delay, float force) {
  // The force is captured by value and neither callback touches the enemy, so both can run after
  // it has been removed. With a delay of 0.5, the scale changes at 0.5 and returns to 1 at 0.9.
  GInvoke::Delay([force] { Time::Get().timeScale = force; }, delay);
  GInvoke::Delay([] { Time::Get().timeScale = 1; }, delay + SlowMotionLength);
}
}  // namespace

void EnemyUc::Describe(Fields& f) {
  f("center", center);
  f("disableSlowMotion", disableSlowMotion);
  f("delay", delay, Between(0, 60));
  f("slowMotionForce", slowMotionForce, Between(0, 10000));
  f("bodyForce", bodyForce, Between(-10000, 10000));
  f("bodyTorque", bodyTorque, Between(-10000, 10000));
  f("bodyDuration", bodyDuration, Between(0, 60));
  f("leftForce", leftForce, Between(-10000, 10000));
  f("leftTorque", leftTorque, Between(-10000, 10000));
  f("leftDuration", leftDuration, Between(0, 60));
  f("rightForce", rightForce, Between(-10000, 10000));
  f("rightTorque", rightTorque, Between(-10000, 10000));
  f("rightDuration", rightDuration, Between(0, 60));
  f("legsForce", legsForce, Between(-10000, 10000));
  f("legsTorque", legsTorque, Between(-10000, 10000));
  f("legsDuration", legsDuration, Between(0, 60));
  f("headForce", headForce, Between(-10000, 10000));
  f("headTorque", headTorque, Between(-10000, 10000));
  f("headDuration", headDuration, Between(0, 60));
  f("simpleController", simpleController);
  f("puppetController", puppetController);
  f("puppet", puppet);
  f("kickPartsLayerMask", kickPartsLayerMask);
  f("tremblingType", tremblingType);
  f("shakeForce", shakeForce, Between(0, 10000));
  f("lightEnemy", lightEnemy);
  f("desynchronization", desynchronization);
  f("explosionTemplate", explosionTemplate);
  f("bindObject", bindObject);
  f("destroyObjects", destroyObjects);
  f("particlesObject", particlesObject);
  f("physicKick", physicKick);
  f("stayPut", stayPut);
  f("instantDeath", instantDeath);
  f("customSpeed", customSpeed, Between(0, 100));
}

void EnemyUc::Start() {
  Initialize();
  Offer("Shake", [this] { Shake(); });
  Offer("DoubleShake", [this] { DoubleShake(); });
  Offer("Unfreeze", [this] { Unfreeze(); });
}

// Can run twice: once early through SetGunTypeMode and again from Start. The bomb is rolled anew
// each time and the last roll counts, while everything below the check runs once, so listeners and
// part lists are not doubled.
void EnemyUc::Initialize() {
  _bomb = Resources::Current().LoadTemplate(BombTemplateName);
  _spawnBomb = Random::Get().Range(0, 100) < BombChancePercent;
  if (_initialized) return;

  AnalyticsManager& analytics = AnalyticsManager::Instance();
  if (analytics._ragdollState == RagdollState::Yes) {
    // An enemy without a puppet never counts as a ragdoll, even when the ragdoll setting is on.
    _isPuppet = static_cast<bool>(puppet);
    if (puppet && analytics._jamState == JamState::Yes) {
      puppet->SetMuscleSpring(15);
      puppet->SetMuscleDamper(0);
    }
  } else {
    _isPuppet = false;
  }

  _puppetControllerUc = MakeRef(GetComponent<PuppetControllerUc>());
  _animator = MakeRef(Object().GetComponentInChildren<AnimController>(true));
  if (puppet) {
    const std::string* definition = &puppetController;
    if (!_isPuppet) {
      puppet->SetMode(PuppetMode::Kinematic);
      definition = &simpleController;
    }
    // An empty definition leaves the animator with the controller it already has.
    if (_animator && !definition->empty()) _animator->SetController(*definition);
  }

  if (!center) center = Object().GetTransformRef();
  _transform = &GetTransform();
  // Fall death is measured from this height: an enemy set up at y = 1 dies once it is below -1.8.
  _startYPos = _transform->Position().y;
  onFreeze.AddListener(Life(), [this] { Freeze(); });
  onContinue.AddListener(Life(), [this] { Continue(); });

  _animationOffset = Random::Get().Value();
  if (desynchronization && _animator) _animator->SetFloat(OffsetKey, _animationOffset);

  for (BodyColliderUc* part : Object().GetComponentsInChildren<BodyColliderUc>(true))
    _bodyColliders.push_back(MakeRef(part));
  for (SmartBodyColliderUc* part : Object().GetComponentsInChildren<SmartBodyColliderUc>(true))
    _smartbodyColliders.push_back(MakeRef(part));
  _initialized = true;
  // Templates carry both damage models switched on; exactly one may take hits, or a blast would
  // break queue-fire pieces off an enemy that a single-shot gun is fighting. Until the gun says
  // otherwise, the enemy takes its hits in layers.
  ApplyGunTypeMode(_isQueueShootGun);
}

// The part lists are empty until Initialize has run, so switching earlier would reach no parts.
// Initialize applies the old mode first, and the call after it then sets the requested one.
void EnemyUc::SetGunTypeMode(bool isQueueShootGun) {
  if (!_initialized) Initialize();
  ApplyGunTypeMode(isQueueShootGun);
}

void EnemyUc::ApplyGunTypeMode(bool isQueueShootGun) {
  for (const Ref<SmartBodyColliderUc>& smart : _smartbodyColliders)
    if (smart) smart->SetEnabled(isQueueShootGun);
  for (const Ref<BodyColliderUc>& part : _bodyColliders)
    if (part) part->SetEnabled(!isQueueShootGun);
  // BreakBody reads this flag at death, so it must match the set of parts enabled above.
  _isQueueShootGun = isQueueShootGun;
}

EnemyUc::BodyKickValues EnemyUc::GetBodyKickValues(BodyColliderUc::AnimationType animationType) const {
  using A = BodyColliderUc::AnimationType;
  switch (animationType) {
    case A::BodyKick: return {bodyForce, bodyTorque, bodyDuration};
    case A::LeftKick: return {leftForce, leftTorque, leftDuration};
    case A::RightKick: return {rightForce, rightTorque, rightDuration};
    case A::LegsKick: return {legsForce, legsTorque, legsDuration};
    case A::HeadKick: return {headForce, headTorque, headDuration};
    default: return {};
  }
}

// Falls back to a search so that callers get an animator even before Initialize has cached one.
AnimController* EnemyUc::GetAnimator() {
  if (_animator) return _animator.Get();
  return Object().GetComponentInChildren<AnimController>(true);
}

float EnemyUc::WalkSpeed() const {
  if (stayPut) return 0;
  float speed = customSpeed != 0 ? customSpeed : DefaultSpeed;
  // The factor applies to custom speeds too; the default 0.27 becomes 0.216.
  if (AnalyticsManager::Instance()._minigunState == MinigunState::Yes) speed *= MinigunSpeedFactor;
  return speed;
}

bool EnemyUc::NearPlayer() const {
  return player && glm::distance(GetTransform().Position(), player->GetTransform().Position()) < ReachDistance;
}

// Pushes once per entry into a state: `edge` remembers that the push was given and is cleared only
// when the state ends. The speeds passed in are negative, so the enemy is thrown backwards along
// its facing.
void EnemyUc::KickPush(bool inState, bool& edge, float speed) {
  if (!inState) {
    edge = false;
    return;
  }
  if (!edge)
    if (auto* body = GetComponent<Rigidbody>()) body->SetVelocity(GetTransform().Forward() * speed);
  edge = true;
}

// The order matters. Kick pushes and the fall check come before the freeze test, so a frozen enemy
// can still be knocked back or fall to its death; only walking is held back.
void EnemyUc::Update() {
  if (_dead || !_initialized) return;
  AnimController* animator = _animator.Get();
  if (physicKick && animator) {
    KickPush(animator->IsInState(BodyKickState), _bodyKicked, BodyKickPush);
    KickPush(animator->IsInState(LeftKickState) || animator->IsInState(RightKickState), _armKicked, ArmKickPush);
  }

  // This death bypasses Destroy: no slow motion, explosion or broken body, and the object goes
  // without the corpse delay. The death event is still raised, so listeners hear of it.
  if (_transform->Position().y < _startYPos - FallDeathDepth) {
    _dead = true;
    ReceiveDamage.Invoke(_transform);
    Object().GetEngine().Destroy(Object());
    return;
  }

  if (NearPlayer()) {
    // Stops the walk in this same frame. The animation keeps its speed, unlike in Freeze, and the
    // flag stays set until Continue clears it.
    _freeze = true;
    onLose.Invoke();
  }
  if (_freeze || !animator) return;

  if (animator->IsInState(EnemyAnimStates::Walk) || animator->IsInState(EnemyAnimStates::Walk2) || animator->IsInState(EnemyAnimStates::Crawl)) {
    if (player) {
      Vec3 toPlayer = player->GetTransform().Position() - _transform->Position();
      // Dropping the height keeps the enemy upright as it turns. The length check below also means
      // a zero vector is never normalized.
      toPlayer.y = 0;
      if (glm::length(toPlayer) > StrayDistance) _transform->SetRotation(math::LookRotation(glm::normalize(toPlayer)));
    }
    _transform->Translate(_transform->Forward() * (WalkSpeed() * Time::Get().deltaTime));
  }
}

void EnemyUc::OnTriggerEnter(Component& otherCollider) {
  if (!lightEnemy || !otherCollider.HasObject()) return;
  SceneObject& other = otherCollider.Object();
  if (!other.CompareTag("Box")) return;
  // The box is found by its type name and told by message, so this code needs no BoxUc header.
  for (const auto& c : other.Components())
    if (!c->IsDestroyed() && std::string_view(c->TypeName()) == "BoxUc") c->Receive("Destroy", {});
}

void EnemyUc::GetDamage() {
  ++_damageCount;
  // The threshold is drawn again on every hit, so a drop grows likelier as hits add up and is
  // certain by the fifth.
  if (_spawnBomb && _damageCount >= Random::Get().Range(1, 5)) SpawnBomb();
  // With the rule on, the third hit kills, since the count must exceed 2. It holds for level
  // indexes up to and including 9.
  if (AnalyticsManager::Instance()._threeShotsState == ThreeShotsState::Yes &&
      LevelManager::Instance()._levelIndex <= ThreeShotsLastLevelIndex && _damageCount > ThreeShotsHits)
    Destroy();
}

void EnemyUc::SpawnBomb() {
  // Cleared before the template check, so a missing template is reported once and not again on
  // each later hit.
  _spawnBomb = false;
  if (!_bomb) {
    Log::Error("{}: the bomb template '{}' is missing; no bomb dropped", Object().Name(), BombTemplateName);
    return;
  }
  Transform& from = center ? *center : GetTransform();
  SceneObject& bomb = _bomb->Instantiate(Object().GetEngine(), from.Position(), math::Identity());
  if (auto* body = bomb.GetComponent<Rigidbody>()) {
    float side = static_cast<float>(Random::Get().Range(-1, 2)) * 30.0f;
    body->AddForce(from.Forward() * 30.0f + from.Right() * side + math::Up * 150.0f, ForceMode::Force);
  }
  ++PlayStats::Current().bombsDropped;
  GEventPool::SendMessage(BombEvents::SpawnBombEvent{});
}

void EnemyUc::OnPuppet(const Vec3& force, const Vec3& torque, float duration) {
  if (_isPuppet && _puppetControllerUc) _puppetControllerUc->OnPuppet(force, torque, duration);
}

// Does not kill the enemy: _dead is untouched, and only the listed parts and effects are affected.
void EnemyUc::Explosion(const Vec3& position) {
  Engine& engine = Object().GetEngine();
  if (auto effect = Resources::Current().Load(explosionTemplate))
    effect->Instantiate(engine, position, math::Identity());
  for (const Ref<SceneObject>& part : destroyObjects) {
    if (!part) continue;
    // Detached first, so that the part moves on its own and is not removed along with the enemy.
    // Its own timer removes it after 5 seconds.
    part->GetTransform().SetParent(nullptr);
    if (auto* body = part->GetComponent<Rigidbody>()) body->SetIsKinematic(false);
    engine.Destroy(*part, CorpseLifetime);
  }
  for (const Ref<SceneObject>& effect : particlesObject)
    if (effect) engine.Destroy(*effect);
}

void EnemyUc::BreakBody() {
  if (_isQueueShootGun) {
    for (const Ref<SmartBodyColliderUc>& smart : _smartbodyColliders)
      if (smart) smart->ExplosionReactor();
  } else {
    for (const Ref<BodyColliderUc>& part : _bodyColliders)
      if (part) part->SuperDestroy();
  }
}

void EnemyUc::Destroy(const Vec3& reactorPosition) {
  if (_dead) return;
  // Set before anything else, so that a body part or listener calling back in here during the
  // steps below returns at once and the death event is not raised twice.
  _dead = true;
  if (!disableSlowMotion) ScheduleSlowMotion(delay, slowMotionForce);
  Engine& engine = Object().GetEngine();
  if (auto effect = Resources::Current().Load(explosionTemplate))
    effect->Instantiate(engine, reactorPosition, math::Identity());
  if (bindObject) engine.Destroy(*bindObject);
  BreakBody();
  ReceiveDamage.Invoke(&GetTransform());
  // The broken body stays for 5 seconds unless instantDeath is set. Update does nothing in that
  // time because _dead is set.
  engine.Destroy(Object(), instantDeath ? 0 : CorpseLifetime);
}

void EnemyUc::Destroy() { Destroy(GetTransform().Position()); }

void EnemyUc::Freeze() {
  _freeze = true;
  if (_animator) _animator->SetSpeed(0);
}

void EnemyUc::Continue() {
  // An enemy that dies here still runs the lines below, but it does not walk again because Update
  // stops at _dead.
  if (NearPlayer()) Destroy();
  _freeze = false;
  if (_animator) _animator->SetSpeed(1);
}

// Without an argument the authored range applies, 40 to 80 by default; DoubleShake passes 80 to
// 160. Only objects within 10 units that have a GroundUc reporting ground contact and a Rigidbody
// are pushed, and the search is limited to 200 colliders.
void EnemyUc::CustomShake(std::optional<Vec2> forceRange) {
  Vec2 range = forceRange.value_or(shakeForce);
  Engine& engine = Object().GetEngine();
  TremblingManager::Instance().Trembling(tremblingType);
  Haptics::Of(engine).Pulse(HapticStrength::Light);
  Random& random = engine.GetRandom();
  for (Collider* collider : Physics::OverlapSphere(GetTransform().Position(), ShakeRadius, kickPartsLayerMask.bits, ShakeLimit)) {
    auto* ground = collider->Object().GetComponent<GroundUc>();
    if (!ground || !ground->onGround) continue;
    Rigidbody* body = collider->Object().GetComponent<Rigidbody>();
    if (!body) continue;
    body->AddForce({random.Range(-ShakeSideForce, ShakeSideForce), random.Range(range.x, range.y),
                    random.Range(-ShakeSideForce, ShakeSideForce)},
                   ForceMode::Force);
  }
}

}  // namespace shardshot
