// The settings panel on a real level, through the pointer: the gear before play and the pause
// button in play, the pause holding time at 0 over the bus until the panel closes, the two
// switches stored and shown, and the game's own ask for a review once per install.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimController.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/GameVersion.h"
#include "game/base/StoredKeys.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/SettingsPanelUc.h"
#include "game/services/AppRaterManager.h"
#include "game/services/LocalReviewService.h"
#include "game/services/PlayStats.h"
#include "tests/game/screens/HubRig.h"

using namespace shardshot;

namespace {

// Drives the panel with a scripted finger instead of raising click events, so a button has to be
// on screen and reachable to be tapped. Each test calls Start() first, since `panel` is null until
// then.
class SettingsPanel : public HubRig {
 protected:
  SettingsPanel() { ads->rewardedReady = false; }

  // A failed ASSERT returns from this helper alone, and gtest allows it just in functions
  // returning void, which is why the panel is kept in a field rather than returned.
  void Start() {
    StartHub();
    panel = engine->FindObjectOfType<SettingsPanelUc>();
    ASSERT_NE(panel, nullptr) << "the HUD holds the settings panel";
  }
  // Asks for the whole hierarchy, so a button that is active itself but sits under a hidden parent
  // counts as not shown.
  static bool Shown(const Ref<Button>& b) { return b && b->Object().ActiveInHierarchy(); }
  // The press, the waits and the release are handed to the finger first, and StepUntil() then runs
  // frames until it has played them all. On return the tap is over and the panel has had time to
  // react.
  void Tap(const Ref<Button>& button) {
    ASSERT_TRUE(Shown(button)) << "the button is on screen";
    Vec2 at = button->Object().GetComponent<RectTransform>()->ScreenRect().Center();
    finger->Press(at);
    finger->Wait(3);
    finger->Release(at);
    finger->Wait(2);
    ASSERT_TRUE(StepUntil([&] { return finger->Idle(); }));
  }
  void Play() {
    StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
    ASSERT_NE(button, nullptr);
    // The press waits until the gun, where the scene has one, has reached its "Ready" state.
    if (GunUc* gun = engine->FindObjectOfType<GunUc>()) {
      ASSERT_TRUE(StepUntil([&] { return gun->animator->IsInState("Ready"); })) << "the gun comes up";
    }
    // The start button is placed in the world, not laid out on the canvas as in Tap(), so the main
    // camera has to turn its position into a screen point.
    const Vec2 onScreen(Camera::Main()->WorldToScreenPoint(button->GetTransform().Position()));
    finger->Press(onScreen);
    finger->Wait(4);
    finger->Release(onScreen);
    ASSERT_TRUE(StepUntil([&] { return Guns().GameStarted(); })) << "the tap on the button starts play";
    Step(2);
  }

  SettingsPanelUc* panel = nullptr;
};

TEST_F(SettingsPanel, TheGearOpensItBeforePlayWithoutPausingAndThePauseButtonShowsOnlyInPlay) {
  Start();
  Step();
  EXPECT_TRUE(Shown(panel->gearButton));
  EXPECT_FALSE(Shown(panel->pauseButton)) << "nothing to pause before play";
  // The counter is read first and compared by difference, so the check does not depend on what was
  // counted earlier.
  const int opened = PlayStats::Current().settingsOpened;
  Tap(panel->gearButton);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(PlayStats::Current().settingsOpened, opened + 1);
  EXPECT_FALSE(panel->HoldsPause());
  EXPECT_EQ(Time::Get().timeScale, 1);
  EXPECT_EQ(panel->versionText->GetText(), std::string("Version ") + GameVersion());
  Tap(panel->closeButton);
  EXPECT_FALSE(panel->IsOpen());

  Play();
  EXPECT_FALSE(Shown(panel->gearButton)) << "the gear goes with the pre-game screen";
  EXPECT_TRUE(Shown(panel->pauseButton));
}

TEST_F(SettingsPanel, ThePauseButtonHoldsTimeAtZeroUntilThePanelCloses) {
  Start();
  Play();
  Tap(panel->pauseButton);
  ASSERT_TRUE(panel->IsOpen());
  EXPECT_TRUE(panel->HoldsPause());
  EXPECT_FALSE(Shown(panel->pauseButton)) << "the open panel covers it";
  // Writes the scale behind the panel's back. The pause must win it back during the next frames,
  // not just set it once when the panel opens.
  Time::Get().timeScale = 1;  // a slow motion ending meanwhile
  Step(30);
  EXPECT_EQ(Time::Get().timeScale, 0) << "the pause holds time through the bus";
  const float before = Time::Get().time;
  Step(30);
  // Exact comparison is right here: at a time scale of 0 each frame adds nothing, so the float
  // cannot drift.
  EXPECT_EQ(Time::Get().time, before) << "no game time passes";

  // This tap plays out while game time stands still, so closing the panel must not depend on time
  // passing.
  Tap(panel->closeButton);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_FALSE(panel->HoldsPause());
  Step(5);
  EXPECT_EQ(Time::Get().timeScale, 1) << "closing continues";
  EXPECT_GT(Time::Get().time, before);
  EXPECT_TRUE(Shown(panel->pauseButton));
}

TEST_F(SettingsPanel, TheSwitchesAreStoredAndShownAgainInTheNextLevel) {
  Start();
  Tap(panel->gearButton);
  EXPECT_EQ(panel->soundText->GetText(), "SOUND ON");
  EXPECT_EQ(panel->vibrationText->GetText(), "VIBRATION ON");
  Tap(panel->soundButton);
  Tap(panel->vibrationButton);
  EXPECT_EQ(panel->soundText->GetText(), "SOUND OFF");
  EXPECT_EQ(panel->vibrationText->GetText(), "VIBRATION OFF");
  // The default of -1 tells a stored 0 from a key that was not written at all.
  EXPECT_EQ(prefs.GetInt(StoredKeys::SettingsSound, -1), 0);
  EXPECT_EQ(prefs.GetInt(StoredKeys::SettingsVibration, -1), 0);
  // Vibration goes back on while sound stays off, so the next level has to show two different
  // values and cannot pass by reading one key for both.
  Tap(panel->vibrationButton);
  EXPECT_EQ(prefs.GetInt(StoredKeys::SettingsVibration, -1), 1);

  StartLevel();  // the next level scene
  // The new scene has its own panel, so the old pointer must be replaced before it is used again.
  panel = engine->FindObjectOfType<SettingsPanelUc>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->soundText->GetText(), "SOUND OFF");
  EXPECT_EQ(panel->vibrationText->GetText(), "VIBRATION ON");
}

struct AskCase {
  int wonLevels;
  int prompts;  // dialogues over two level starts
};

class ReviewAsk : public SettingsPanel, public testing::WithParamInterface<AskCase> {};

TEST_P(ReviewAsk, TheGameAsksOnceAfterTheThirdWinAtThePreGameScreen) {
  const AskCase& c = GetParam();
  // The number of won levels is stored before the level starts, so the game finds it there when it
  // decides whether to ask.
  prefs.SetInt(StoredKeys::FakeLevel, c.wonLevels);
  const int before = PlayStats::Current().reviewPrompts;
  // The second start shows that the question is not repeated: with three wins the total over both
  // rounds is still 1.
  for (int start = 0; start < 2; ++start) {
    Start();
    Step(90);
    auto* local = dynamic_cast<AppRater::LocalReviewManager*>(AppRater::AppRaterManager::Instance().Service());
    // No dialogue is a valid outcome here, as with two wins or on the second start, so its absence
    // skips the answer instead of failing the test.
    if (SceneObject* dialogue = local ? local->Overlay() : nullptr) {
      Transform* notNow = dialogue->GetTransform().Find("Card/NotNow");
      ASSERT_NE(notNow, nullptr);
      Tap(MakeRef(notNow->Object().GetComponent<Button>()));
      Step(5);
    }
  }
  EXPECT_EQ(PlayStats::Current().reviewPrompts - before, c.prompts);
  EXPECT_EQ(prefs.GetInt(StoredKeys::ReviewAsked), c.prompts);
}

// Two and three wins lie on either side of the threshold, and seven shows that the game asks above
// it too, not just at exactly three. The names become Won2, Won3 and Won7.
INSTANTIATE_TEST_SUITE_P(Settings, ReviewAsk, testing::Values(AskCase{2, 0}, AskCase{3, 1}, AskCase{7, 1}),
                         [](const auto& info) { return "Won" + std::to_string(info.param.wonLevels); });

TEST_F(SettingsPanel, AReviewDialogueInPlayPausesTheGameUntilItIsAnswered) {
  Start();
  Play();
  Tap(panel->pauseButton);
  Tap(panel->rateButton);
  // The panel gives up its pause here, so from the moment the dialogue appears it has to hold the
  // game by itself.
  Tap(panel->closeButton);  // the panel closes before the dialogue comes up
  // The dialogue comes up some frames after the request. Waiting for its overlay also makes the
  // unchecked use of `local` below valid.
  ASSERT_TRUE(StepUntil([] {
    auto* local = dynamic_cast<AppRater::LocalReviewManager*>(AppRater::AppRaterManager::Instance().Service());
    return local && local->Overlay();
  }));
  auto* local = dynamic_cast<AppRater::LocalReviewManager*>(AppRater::AppRaterManager::Instance().Service());
  Step(10);
  EXPECT_EQ(Time::Get().timeScale, 0) << "the dialogue holds the game";
  Transform* notNow = local->Overlay()->GetTransform().Find("Card/NotNow");
  ASSERT_NE(notNow, nullptr);
  Tap(MakeRef(notNow->Object().GetComponent<Button>()));
  Step(5);
  EXPECT_EQ(Time::Get().timeScale, 1);
  EXPECT_FALSE(panel->HoldsPause());
}

}  // namespace
