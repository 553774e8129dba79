/*
 * Eases an object towards a target's position plus an offset, and towards a set pitch. Start
 * stores the flight view and switches the component off; Follow sets a new target and view and
 * switches it on, while BroadView only swaps the view values that FixedUpdate reads.
 */
#include "game/finales/CameraController.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/base/GInvoke.h"

namespace shardshot::EndGame {

void CameraController::Describe(Fields& f) {
  f("target", target);
  f("shift", shift, Between(-1000, 1000));
  f("rotation", rotation, Between(-90, 90));
  f("speed", speed, Between(0, 1000));
  f("onGroundShift", onGroundShift, Between(-1000, 1000));
  f("onGroundKickRotation", onGroundKickRotation, Between(-90, 90));
  f("onGroundRotation", onGroundRotation, Between(-90, 90));
}

void CameraController::Start() {
  if (Camera* camera = GetComponentInChildren<Camera>(true); camera && &camera->Object() != &Object())
    _view = camera->Object().GetTransformRef();
  _currentShift = shift;
  _currentRotation = rotation;
  SetEnabled(false);
}

void CameraController::FixedUpdate() {
  if (!target) return;
  const float step = Time::Get().fixedDeltaTime;
  // The share of the remaining gap closed per step: at speed 3 and a 0.02 s step, 6 percent. The
  // clamp keeps a high speed from overshooting.
  const float k = math::Clamp01(step * speed);
  Transform& self = GetTransform();
  const Vec3 at = self.Position();
  self.SetPosition(at + (target->Position() + _currentShift - at) * k);
  Quat look = math::Euler(_currentRotation, 0, 0);
  // The child camera's own turn is multiplied back in by the hierarchy, so cancelling it here
  // leaves the view at exactly the wanted pitch.
  if (_view && _view->Parent() == &self) look = look * glm::inverse(_view->LocalRotation());
  self.SetRotation(math::Slerp(self.Rotation(), look, step * TurnRate));
}

void CameraController::BroadView() {
  _currentRotation = onGroundKickRotation;
  _currentShift = onGroundShift;
  GInvoke::Delay(*this, [this] { _currentRotation = onGroundRotation; }, KickViewSeconds);
}

void CameraController::Follow(Transform* followed, const Vec3& offset, float rotationDegrees) {
  target = followed ? followed->Object().GetTransformRef() : Ref<Transform>{};
  _currentShift = offset;
  _currentRotation = rotationDegrees;
  SetEnabled(true);
}

}  // namespace shardshot::EndGame
