/*
 * Moves a piece toward its target and, on arrival, removes this component but not the piece.
 */
#include "game/finales/SwordPart.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace shardshot::EndGame {

void SwordPart::Update() {
  if (!_targetPosition) return;
  Transform& t = GetTransform();
  const Vec3 position = t.Position();
  t.SetPosition(position + (*_targetPosition - position) * std::clamp(Time::Get().deltaTime * 10.0f, 0.0f, 1.0f));
  // At 60 frames a second a sixth of the gap goes per frame, so 10 units take 51 frames to get
  // here.
  if (glm::distance(t.Position(), *_targetPosition) < 0.001f) {
    _targetPosition.reset();
    Object().GetEngine().Destroy(*this);
  }
}

}  // namespace shardshot::EndGame
