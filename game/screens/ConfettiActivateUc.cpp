#include "game/screens/ConfettiActivateUc.h"

#include "game/level/LevelManager.h"
#include "game/services/AnalyticsManager.h"

namespace shardshot {

void ConfettiActivateUc::Describe(Fields& f) { f("confettiObjects", confettiObjects); }

void ConfettiActivateUc::OnEnable() { Activate(); }

void ConfettiActivateUc::Activate() {
  // The win screen may be shown again and the finale may call too: the finish is one event.
  if (_activated) return;
  _activated = true;
  const int levelIndex = LevelManager::Exists() ? LevelManager::Instance().GetLevelIndex() : 0;
  AnalyticsManager::Instance().LevelFinish(levelIndex + 1);
  for (const Ref<SceneObject>& object : confettiObjects)
    if (object) object->SetActive(true);
}

}  // namespace shardshot
