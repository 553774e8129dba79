/*
 * Swings a needle to show a value from 0 to 1, easing towards its angle each frame.
 */
#include "game/finales/EndGameBar.h"

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace shardshot {

void EndGameBar::Describe(Fields& f) {
  f("barValue", barValue, Between(0, 1));
  f("arrow", arrow);
}

void EndGameBar::SetBarValue(float value) { barValue = math::Clamp01(value); }

void EndGameBar::Update() {
  if (!arrow) return;
  Transform& needle = arrow->GetTransform();
  // Measured back from the empty angle: a value of 0.5 turns the needle by half of SwingDegrees.
  const Quat target = math::Euler(0, 0, EmptyAngle - SwingDegrees * barValue);
  needle.SetLocalRotation(math::Slerp(needle.LocalRotation(), target, Time::Get().deltaTime * NeedleRate));
}

}  // namespace shardshot
