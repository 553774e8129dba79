#include "game/enemies/PuppetControllerUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

namespace {
constexpr float TorqueFactor = 0.5f;
constexpr float ForceFactor = 0.9f;
// Each push drifts the enemy back a little; held fire juggles it in the air where nothing slows
// it, and a blast flings it: the drift of a knocked-over enemy is capped, or it sails beyond the
// guns' reach and takes a long while to walk back.
constexpr float MaxDriftSpeed = 0.75f;
constexpr float BodyMass = 1;
constexpr float BodyAngularDrag = 0.2f;
}  // namespace

void PuppetControllerUc::Describe(Fields& f) {
  f("returnRotationSpeed", returnRotationSpeed, Between(0, 100000));
  f("returnYPositionSpeed", returnYPositionSpeed, Between(0, 10000));
}

void PuppetControllerUc::Start() { CacheStart(); }

void PuppetControllerUc::CacheStart() {
  if (_cached) return;
  _cached = true;
  if (SceneObject* p = Object().GetEngine().FindWithTag("Player")) _playerTransform = p->GetTransformRef();
  for (Rigidbody* body : Object().GetComponentsInChildren<Rigidbody>(true)) _allRigidbodies.push_back(MakeRef(body));
  _mainRigidbody = MakeRef(GetComponent<Rigidbody>());
  _startRotation = GetTransform().Rotation();
  _startPosY = GetTransform().Position().y;
  if (_mainRigidbody) _mainRigidbody->SetFreezeRotation(true);
  for (const Ref<Rigidbody>& body : _allRigidbodies) {
    body->SetMass(BodyMass);
    body->SetAngularDrag(BodyAngularDrag);
  }
}

void PuppetControllerUc::OnPuppet(const Vec3& ragdollForce, const Vec3& ragdollTorque, float fallDuration) {
  CacheStart();
  _fallDuration = fallDuration;
  // A shotgun volley lands many pellets in one frame: the enemy is knocked back once for it, or
  // the pushes add up and hurl it far out of reach, where it can walk for ever.
  const int frame = Time::Get().frameCount;
  if (_mainRigidbody && frame != _lastKnockFrame) {
    _lastKnockFrame = frame;
    _mainRigidbody->SetFreezeRotation(false);
    _mainRigidbody->AddTorque(_startRotation * ragdollTorque * TorqueFactor, ForceMode::VelocityChange);
    _mainRigidbody->SetVelocity(CappedDrift(_mainRigidbody->Velocity() + _startRotation * ragdollForce * ForceFactor));
  }
  _standingUp = false;
  _knocked = true;
  StopRoutine(OffPuppetRoutine);
  StartRoutine(OffPuppetRoutine, OffPuppet());
}

Vec3 PuppetControllerUc::CappedDrift(Vec3 velocity) {
  const float drift = glm::length(Vec2(velocity.x, velocity.z));
  if (drift > MaxDriftSpeed) {
    velocity.x *= MaxDriftSpeed / drift;
    velocity.z *= MaxDriftSpeed / drift;
  }
  return velocity;
}

void PuppetControllerUc::FixedUpdate() {
  // Blasts push the body too; while it is knocked over, no push carries it far.
  if (!_knocked || !_mainRigidbody) return;
  const Vec3 velocity = _mainRigidbody->Velocity();
  const Vec3 capped = CappedDrift(velocity);
  if (capped != velocity) _mainRigidbody->SetVelocity(capped);
}

bool PuppetControllerUc::NeedsToStand() const {
  const Transform& t = GetTransform();
  return t.Position().y <= _startPosY || t.Rotation() != _startRotation;
}

Routine PuppetControllerUc::OffPuppet() {
  co_await Wait::Seconds(_fallDuration);
  _standingUp = true;
  if (_mainRigidbody) _mainRigidbody->SetFreezeRotation(true);
  Transform& t = GetTransform();
  while (NeedsToStand()) {
    float dt = Time::Get().deltaTime;
    t.SetRotation(math::RotateTowards(t.Rotation(), _startRotation, returnRotationSpeed * dt));
    Vec3 p = t.Position();
    t.SetPosition(math::MoveTowards(p, Vec3(p.x, _startPosY, p.z), returnYPositionSpeed * dt));
    co_await Wait::NextFrame();
  }
  _standingUp = false;
  _knocked = false;
}

}  // namespace shardshot
