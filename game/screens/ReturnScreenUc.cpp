#include "game/screens/ReturnScreenUc.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Time.h"
#include "engine/core/WallDate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/base/GamePrefs.h"
#include "game/economy/MoneyManager.h"
#include "game/level/LevelManager.h"
#include "game/screens/EmitterUc.h"
#include "game/services/AdsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void ReturnScreenUc::Describe(Fields& f) {
  f("content", content);
  f("button", button);
  f("rewardedButton", rewardedButton);
  f("money", money);
  f("multiplyMoney", multiplyMoney);
}

void ReturnScreenUc::Start() {
  PrefsStore& prefs = GamePrefs();
  const WallDate now = Engine::Current().GetClock().LocalDateTime();
  if (!prefs.HasKey(LastSessionKey)) {
    // A new player: the first gift is due on another day than the day of the first start.
    prefs.SetString(LastSessionKey, now.ToString());
    return;
  }
  const std::string stored = prefs.GetString(LastSessionKey);
  const std::optional<WallDate> last = WallDate::Parse(stored);
  if (!last)
    Log::Warning("ReturnScreenUc: saved \"{}\" '{}' is no date and time; the last gift counts as long ago",
                 LastSessionKey, stored);
  if (LevelManager::Exists() && LevelManager::Instance().IsRewardedLevel()) return;
  // Once per day of the month, as the gift has always been given.
  if (last && last->day == now.day) return;
  _waiting = !TryOffer();
  if (_waiting) {
    Log::Info("ReturnScreenUc: today's gift waits for an advertisement");
    _hud = MakeRef(Engine::Current().FindObjectOfType<EmitterUc>());
  }
}

void ReturnScreenUc::Update() {
  if (!_waiting) return;
  // Only before play: the panel covers the level, and a fight must not go on under it.
  if (!_hud || !_hud->shopInterface || !_hud->shopInterface->ActiveInHierarchy()) {
    Log::Info("ReturnScreenUc: no advertisement was ready before play; the gift waits for the next level");
    _waiting = false;
    return;
  }
  if (TryOffer()) _waiting = false;
}

bool ReturnScreenUc::TryOffer() {
  if (!AdsManager::Instance().IsRewardedAdReady()) return false;
  const WallDate now = Engine::Current().GetClock().LocalDateTime();
  GamePrefs().SetString(LastSessionKey, now.ToString());  // at once, so a replay today shows nothing
  const std::string symbol = MoneyManager::GetMoneySymbol();
  if (money) money->SetText(fmt::format("{0}{1}", StandardMoney, symbol));
  if (multiplyMoney) multiplyMoney->SetText(fmt::format("{0}{1}", RewardedMoney, symbol));
  if (button) {
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(Life(), [this] { Pay(StandardMoney); });
  }
  if (rewardedButton) {
    rewardedButton->onClick.RemoveAllListeners();
    rewardedButton->onClick.AddListener(Life(), [this] {
      if (!_offered) return;
      AdsManager::Instance().ShowRewardedAd(Life(), [this] { Pay(RewardedMoney); }, [this] { Pay(StandardMoney); });
    });
  }
  _offered = true;
  if (content) content->SetActive(true);
  return true;
}

void ReturnScreenUc::Pay(int amount) {
  // One gift per offer, whichever button or advertisement ending comes first.
  if (!_offered) return;
  _offered = false;
  if (button) button->onClick.RemoveAllListeners();
  if (rewardedButton) rewardedButton->onClick.RemoveAllListeners();
  MoneyManager::AddMoney(amount);
  ++PlayStats::Current().welcomeGifts;
  if (content) content->SetActive(false);
}

}  // namespace shardshot
