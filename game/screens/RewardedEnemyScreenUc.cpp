/*
 * Runs one timed offer per activation. OnEnable wires the button and starts the countdown; the
 * offer then ends in summonButtonEvent after a completed advertisement, or in Close, which reports
 * a skip.
 */
#include "game/screens/RewardedEnemyScreenUc.h"

#include <fmt/format.h>

#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/AdsManager.h"

namespace shardshot {

void RewardedEnemyScreenUc::Describe(Fields& f) {
  f("summonButton", summonButton);
  f("timerText", timerText);
}

void RewardedEnemyScreenUc::OnEnable() {
  if (!AdsManager::Instance().IsRewardedAdReady()) {
    Close();
    return;
  }
  summonButtonEvent.AddListener(Life(), [this] { Object().SetActive(false); });
  if (summonButton) {
    summonButton->onClick.RemoveAllListeners();
    summonButton->onClick.AddListener(Life(), [this] { Summon(); });
  }
  StartRoutine("StartTimer", StartTimer());
}

// Shows 3, 2 and 1 a second apart and closes after the third wait, so the text never reads 0.
Routine RewardedEnemyScreenUc::StartTimer() {
  _timerSeconds = OfferSeconds;
  if (timerText) timerText->SetText(fmt::format("time left: {} sec", _timerSeconds));
  while (_timerSeconds > 0) {
    if (timerText) timerText->SetText(fmt::format("time left: {} sec", _timerSeconds));
    --_timerSeconds;
    co_await Wait::Seconds(1);
  }
  Close();
}

void RewardedEnemyScreenUc::Summon() {
  AdsManager& ads = AdsManager::Instance();
  // Stops the countdown first, so the offer cannot lapse while the advertisement is up.
  StopRoutine("StartTimer");
  ads.rewardedCompletedEvent.RemoveAllListeners();
  // Success drops the failure listener before anything else, so a late failure report cannot add a
  // skip to the summon.
  ads.rewardedCompletedEvent.AddListener(Life(), [this] {
    AdsManager::Instance().rewardedFailEvent.RemoveAllListeners();
    summonButtonEvent.Invoke();
  });
  ads.rewardedFailEvent.RemoveAllListeners();
  ads.rewardedFailEvent.AddListener(Life(), [this] { Close(); });
  ads.ShowRewardedAd();
}

void RewardedEnemyScreenUc::Close() {
  // Hidden before the event goes out, so listeners find the offer already inactive.
  Object().SetActive(false);
  skipEvent.Invoke();
}

}  // namespace shardshot
