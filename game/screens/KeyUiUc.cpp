/*
 * Eases the icon's position and scale each frame by a share of what is left, then destroys the
 * object near its end point.
 */
#include "game/screens/KeyUiUc.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace shardshot {

void KeyUiUc::Describe(Fields& f) { f("endPoint", endPoint, Between(-100000, 100000)); }

void KeyUiUc::Start() {
  _rectTransform = MakeRef(GetComponent<RectTransform>());
  GetTransform().SetLocalScale(Vec3(StartScale, StartScale, 0));
}

void KeyUiUc::Update() {
  RectTransform* rect = _rectTransform.Get();
  if (!rect) return;
  const float dt = Object().GetEngine().GetTime().deltaTime;
  const Vec2 position = rect->AnchoredPosition();
  // At 60 frames per second the share is 3/60, so 5% of the remaining way is covered. The clamp
  // stops a long frame from overshooting.
  rect->SetAnchoredPosition(position + (endPoint - position) * math::Clamp01(MoveRate * dt));
  const Vec3 scale = GetTransform().LocalScale();
  // The same easing towards 1: a scale of 2 becomes about 1.97 after one such frame.
  const Vec2 shrunk = Vec2(scale) + (Vec2(1) - Vec2(scale)) * math::Clamp01(ScaleRate * dt);
  GetTransform().SetLocalScale(Vec3(shrunk, 0));
  if (glm::distance(rect->AnchoredPosition(), endPoint) < ArriveDistance) Object().GetEngine().Destroy(Object());
}

}  // namespace shardshot
