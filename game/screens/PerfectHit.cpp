/*
 * Names the hit on the banner, then counts it and sends its achievement message before the
 * optional animation and hit marker steps, so a missing HUD object costs only its own effect.
 */
#include "game/screens/PerfectHit.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/Text.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/screens/HitMarkerUc.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void PerfectHit::Describe(Fields& f) {
  f("hitText", hitText);
  f("textAnimator", textAnimator);
  f("imageAnimator", imageAnimator);
}

void PerfectHit::Animate(bool headshot) {
  if (hitText) hitText->SetText(std::string(headshot ? HeadshotText : PerfectShotText));
  // A headshot counts only as a headshot, never also as a perfect shot.
  if (headshot) {
    ++PlayStats::Current().headshots;
    GEventPool::SendMessage(AchievementEvents::HeadshotEvent{});
  } else {
    ++PlayStats::Current().perfectShots;
    GEventPool::SendMessage(AchievementEvents::PerfectShotEvent{});
  }
  if (textAnimator) textAnimator->SetTrigger(ShowKey);
  if (imageAnimator) imageAnimator->SetTrigger(ShowKey);
  // Instance() is reached only after Exists().
  if (HitMarkerUc::Exists()) HitMarkerUc::Instance().Flash(true);
}

}  // namespace shardshot
