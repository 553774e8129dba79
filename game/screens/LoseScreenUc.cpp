/*
 * Offers a continue for a few seconds after a loss, then leaves only the replay. Awake binds the
 * buttons once, while each enabling starts the routine that resets them and counts down. Pressing
 * continue and running out of time both end in ShowReplayOnly.
 */
#include "game/screens/LoseScreenUc.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/AdsManager.h"

namespace shardshot {

void LoseScreenUc::Describe(Fields& f) {
  f("dieText", dieText);
  f("surviveButton", surviveButton);
  f("replayButton", replayButton);
}

void LoseScreenUc::Awake() {
  if (surviveButton) {
    // The advertisement itself is started by the flow system's handler on the same button.
    surviveButton->onClick.AddListener(Life(), [this] {
      // Without this the countdown would keep running behind the advertisement.
      StopRoutine("DieText");
      ShowReplayOnly();
    });
  }
  if (replayButton) {
    replayButton->onClick.AddListener(Life(), [] {
      Engine& engine = Engine::Current();
      if (!engine.SceneLoadPending()) engine.LoadScene(engine.ActiveSceneIndex());
    });
  }
}

void LoseScreenUc::OnEnable() { StartRoutine("DieText", DieText()); }

Routine LoseScreenUc::DieText() {
  if (surviveButton) surviveButton->Object().SetActive(true);
  // Undoes what ShowReplayOnly left behind at an earlier showing.
  if (replayButton) replayButton->Object().SetActive(false);
  if (dieText) dieText->Object().SetActive(true);
  if (AdsManager::Instance().IsRewardedAdReady()) {
    // Shows 3, 2 and 1 for a second each. With no advertisement ready the loop is skipped and the
    // replay shows without a wait.
    for (int n = CountdownSeconds; n >= 1; --n) {
      if (dieText) dieText->SetText(fmt::format("YOU WILL DIE IN {} SECONDS", n));
      co_await Wait::Seconds(1);
    }
  }
  ShowReplayOnly();
}

void LoseScreenUc::ShowReplayOnly() {
  if (dieText) dieText->Object().SetActive(false);
  if (surviveButton) surviveButton->Object().SetActive(false);
  if (replayButton) replayButton->Object().SetActive(true);
}

}  // namespace shardshot
