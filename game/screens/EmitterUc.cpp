#include "game/screens/EmitterUc.h"

#include "engine/ui/PointerDownRelay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/MoneyManager.h"
#include "game/level/LevelManager.h"
#include "game/screens/KeyManager.h"
#include "game/services/AnalyticsManager.h"

namespace shardshot {

void EmitterUc::Describe(Fields& f) {
  f("canvas", canvas);
  f("currentLevelText", currentLevelText);
  f("nextLevelText", nextLevelText);
  f("moneyText", moneyText);
  f("keyText", keyText);
  f("playerCamera", playerCamera);
  f("touchZoneTrigger", touchZoneTrigger);
}

void EmitterUc::Start() {
  AnalyticsManager::Instance();  // the process-wide analytics exist from the first level on
  int level = LevelManager::Instance().GetFakeLevelName();
  if (currentLevelText) currentLevelText->SetText(std::to_string(level + 1));
  if (nextLevelText) nextLevelText->SetText(std::to_string(level + 2));
  RefreshMoney();
  MoneyManager::OnMoneyChange.AddListener(Life(), [this] { RefreshMoney(); });
  KeyManager::KeyChanged.AddListener(Life(), [this] { RefreshKey(); });
  RefreshKey();
}

void EmitterUc::RefreshMoney() {
  if (moneyText) moneyText->SetText(std::to_string(MoneyManager::GetMoney()));
}

void EmitterUc::RefreshKey() {
  if (keyText) keyText->SetText(std::to_string(KeyManager::GetKeyCount()));
}

}  // namespace shardshot
