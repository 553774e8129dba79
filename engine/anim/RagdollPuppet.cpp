#include "engine/anim/RagdollPuppet.h"

#include <cmath>

#include "engine/anim/AnimController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

namespace shardshot {

namespace {
// The rotation from a to b as an axis times an angle in radians, the short way round.
Vec3 RotationVector(const Quat& from, const Quat& to) {
  Quat d = to * glm::inverse(from);
  if (d.w < 0) d = -d;
  float s = std::sqrt(std::max(0.0f, 1 - d.w * d.w));
  if (s < 1e-6f) return Vec3(d.x, d.y, d.z) * 2.0f;
  float angle = 2 * std::atan2(s, d.w);
  return Vec3(d.x, d.y, d.z) / s * angle;
}
}  // namespace

void PuppetMuscle::Describe(Fields& f) {
  f("target", target);
  f("body", body);
}

void RagdollPuppet::Describe(Fields& f) {
  f("muscles", muscles);
  f("animator", animator);
  f("mode", mode);
  f("muscleSpring", muscleSpring, Between(0, 1000000));
  f("muscleDamper", muscleDamper, Between(0, 100000));
}

void RagdollPuppet::Awake() {
  _offsetPosition.assign(muscles.size(), Vec3(0));
  _offsetRotation.assign(muscles.size(), math::Identity());
  for (size_t i = 0; i < muscles.size(); ++i) {
    Transform* bone = muscles[i].target.Get();
    Rigidbody* body = muscles[i].body.Get();
    if (!bone || !body) {
      Log::Error("RagdollPuppet on '{}': muscle {} lacks its bone or its body", GetTransform().PathFromRoot(), i);
      continue;
    }
    _offsetPosition[i] = bone->InverseTransformPoint(body->GetTransform().Position());
    _offsetRotation[i] = glm::inverse(bone->Rotation()) * body->GetTransform().Rotation();
  }
  // Each limb's muscle works against the body of the nearest bone above its own.
  _parent.assign(muscles.size(), -1);
  for (size_t i = 1; i < muscles.size(); ++i) {
    if (!muscles[i].target) continue;
    for (const Transform* t = muscles[i].target->Parent(); t && _parent[i] < 0; t = t->Parent())
      for (size_t j = 0; j < muscles.size(); ++j)
        if (j != i && muscles[j].target.Get() == t) _parent[i] = static_cast<int>(j);
  }
}

Vec3 RagdollPuppet::TargetPosition(size_t i) const {
  return muscles[i].target->TransformPoint(i < _offsetPosition.size() ? _offsetPosition[i] : Vec3(0));
}

Quat RagdollPuppet::TargetRotation(size_t i) const {
  return muscles[i].target->Rotation() * (i < _offsetRotation.size() ? _offsetRotation[i] : math::Identity());
}

void RagdollPuppet::Start() {
  _started = true;
  if (!animator) animator = MakeRef(GetComponentInChildren<AnimController>());
  if (animator) {
    animator->Posed().AddListener(Life(), [this] { Follow(Time::Get().deltaTime); });
    _subscribed = true;
  }
  _lastTarget.clear();
  for (size_t i = 0; i < muscles.size(); ++i)
    _lastTarget.push_back(muscles[i].target ? TargetRotation(i) : math::Identity());
  _targetSpin.assign(muscles.size(), Vec3(0));
  ApplyMode();
  if (mode == PuppetMode::Kinematic) MatchTargets();
}

void RagdollPuppet::OnDestroy() { _subscribed = false; }

void RagdollPuppet::SetMode(PuppetMode m) {
  mode = m;
  if (_started) ApplyMode();
}

void RagdollPuppet::ApplyMode() {
  for (size_t i = 0; i < muscles.size(); ++i) {
    Rigidbody* b = muscles[i].body.Get();
    if (!b) continue;
    bool kinematic = mode == PuppetMode::Kinematic;
    if (!kinematic && muscles[i].target) b->GetTransform().SetPositionAndRotation(TargetPosition(i), TargetRotation(i));
    b->SetIsKinematic(kinematic);
    b->SetUseGravity(false);
  }
}

void RagdollPuppet::MatchTargets() {
  for (size_t i = 0; i < muscles.size(); ++i) {
    Rigidbody* body = muscles[i].body.Get();
    if (muscles[i].target && body) body->GetTransform().SetPositionAndRotation(TargetPosition(i), TargetRotation(i));
  }
}

void RagdollPuppet::Follow(float dt) {
  // The bones' spin, for the damper: how far each turned since the last pose.
  for (size_t i = 0; i < muscles.size() && i < _lastTarget.size(); ++i) {
    if (!muscles[i].target) continue;
    Quat now = TargetRotation(i);
    _targetSpin[i] = dt > 0 ? RotationVector(_lastTarget[i], now) / dt : Vec3(0);
    _lastTarget[i] = now;
  }
  if (mode == PuppetMode::Kinematic) MatchTargets();
}

void RagdollPuppet::Update() {
  // Without an animator the bones only move with the figure: follow them here.
  if (!_subscribed && mode == PuppetMode::Kinematic) MatchTargets();
}

void RagdollPuppet::FixedUpdate() {
  if (mode != PuppetMode::Active || muscles.empty()) return;
  // The pelvis is pinned: moved so that it reaches its bone's pose within this step.
  float dt = Time::Get().fixedDeltaTime;
  if (Rigidbody* pelvis = muscles[0].body.Get(); pelvis && muscles[0].target && !pelvis->IsKinematic()) {
    const Transform& t = pelvis->GetTransform();
    pelvis->SetVelocity((TargetPosition(0) - t.Position()) / dt);
    pelvis->SetAngularVelocity(RotationVector(t.Rotation(), TargetRotation(0)) / dt);
  }
  for (size_t i = 1; i < muscles.size(); ++i) {
    Rigidbody* body = muscles[i].body.Get();
    if (!muscles[i].target || !body || body->IsKinematic()) continue;
    // The muscle turns the limb toward the rotation its bone has relative to the parent bone, so
    // a limb keeps its place on a turning body and only lags and swings by its own weakness.
    int p = _parent[i];
    Rigidbody* parent = p >= 0 ? muscles[p].body.Get() : nullptr;
    Quat bodyNow = body->GetTransform().Rotation();
    Vec3 error, spin = _targetSpin[i], relative = body->AngularVelocity();
    if (parent && muscles[p].target) {
      Quat parentNow = parent->GetTransform().Rotation();
      Quat wanted = parentNow * (glm::inverse(TargetRotation(p)) * TargetRotation(i));
      error = RotationVector(bodyNow, wanted);
      spin -= _targetSpin[p];
      relative -= parent->AngularVelocity();
    } else {
      error = RotationVector(bodyNow, TargetRotation(i));
    }
    body->AddTorque(error * muscleSpring + (spin - relative) * muscleDamper, ForceMode::Acceleration);
  }
}

float RagdollPuppet::RotationError(size_t muscle) const {
  const auto& m = muscles.at(muscle);
  if (!m.target || !m.body) return 0;
  return math::Angle(m.body->GetTransform().Rotation(), TargetRotation(muscle));
}

}  // namespace shardshot
