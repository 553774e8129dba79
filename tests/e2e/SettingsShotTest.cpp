// The settings panel and the review dialogue of the shipped game, drawn offscreen: the gear opens
// the panel over the pre-game screen, the pause button in play sits in its corner away from the
// reticle where aiming drags start, and the game's own ask after three wins shows the rating
// dialogue over everything. The pictures are kept in the build folder
// (screenshots/settings.png, screenshots/pause.png, screenshots/review.png) for people to look at.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>

#include "app/AppDisplay.h"
#include "app/AppOptions.h"
#include "app/GameSetup.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/base/StoredKeys.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/SettingsPanelUc.h"
#include "game/services/AppRaterManager.h"
#include "game/services/LocalReviewService.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

class SettingsShot : public testing::Test {
 protected:
  void Boot(const std::string& picture) {
    RegisterGameTypes();
    options.headless = true;
    fs::path out = fs::path(SHARDSHOT_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    options.screenshotPath = (out / picture).string();
    engine.SetPrefs(&prefs);
    ASSERT_TRUE(StartGame(engine, options, display, resources));
    engine.GetModule<DeviceModule>()->AddPointerSource(finger);
    engine.LoadSceneNow("Level");
    engine.RunFrames(2);
    panel = engine.FindObjectOfType<SettingsPanelUc>();
    ASSERT_NE(panel, nullptr);
  }
  void Touch(Vec2 at, int frames = 4, int after = 10) {
    finger->Press(at);
    finger->Wait(frames);
    finger->Release();
    finger->Wait(after);
    while (!finger->Idle()) engine.Step();
  }
  static Vec2 Centre(const SceneObject& o) { return o.GetComponent<RectTransform>()->ScreenRect().Center(); }
  static Vec2 Centre(const Component& c) { return Centre(c.Object()); }
  std::optional<Screenshot> Picture() {
    EXPECT_TRUE(display.WriteScreenshot(options));
    Log::SetQuiet(true);
    auto picture = Screenshot::LoadPng(options.screenshotPath);
    Log::SetQuiet(false);
    return picture;
  }
  // The colour at a screen point, 0 to 255 a channel.
  static std::array<int, 3> Rgb(const Screenshot& p, Vec2 at) {
    const uint8_t* px = p.At(static_cast<int>(at.x), static_cast<int>(at.y));
    return {px[0], px[1], px[2]};
  }

  PrefsStore prefs{":memory:"};
  Resources resources{DefaultContentDir()};
  Engine engine;
  AppOptions options;
  AppDisplay display;
  std::shared_ptr<ScriptedPointer> finger = std::make_shared<ScriptedPointer>();
  SettingsPanelUc* panel = nullptr;
};

TEST_F(SettingsShot, TheGearOpensThePanelOverThePreGameScreen) {
  Boot("settings.png");
  engine.RunFrames(20);
  ASSERT_TRUE(panel->gearButton->Object().ActiveInHierarchy());
  Touch(Centre(*panel->gearButton));
  ASSERT_TRUE(panel->IsOpen());
  engine.RunFrames(2);
  auto picture = Picture();
  ASSERT_TRUE(picture);
  // The switches are drawn in their blue and the Rate button in its yellow.
  auto sound = Rgb(*picture, Centre(*panel->soundButton) + Vec2(-150, 0));
  EXPECT_GT(sound[2], 200) << "blue";
  auto rate = Rgb(*picture, Centre(*panel->rateButton) + Vec2(-150, 0));
  EXPECT_GT(rate[0], 200) << "yellow";
  EXPECT_GT(rate[1], 150);
  EXPECT_LT(rate[2], 120);
}

TEST_F(SettingsShot, ThePauseButtonSitsInItsCornerAwayFromTheReticle) {
  Boot("pause.png");
  engine.RunFrames(40);
  StartButtonUc* start = engine.FindObjectOfType<StartButtonUc>();
  ASSERT_NE(start, nullptr);
  Touch(Vec2(Camera::Main()->WorldToScreenPoint(start->GetTransform().Position())), 6, 60);
  ASSERT_TRUE(panel->pauseButton->Object().ActiveInHierarchy()) << "play has started";
  const Rect2D pause = panel->pauseButton->Object().GetComponent<RectTransform>()->ScreenRect();
  const Vec2 screen(720, 1280);
  EXPECT_LT(pause.Center().x, screen.x * 0.2f);
  EXPECT_LT(pause.Center().y, screen.y * 0.15f) << "in the top left corner (y down)";
  // The reticle, where the bot's aiming drags start (the bot finds it the same way).
  EmitterUc* hud = engine.FindObjectOfType<EmitterUc>();
  ASSERT_TRUE(hud && hud->canvas);
  Transform* reticle = hud->canvas->GetTransform().Find("Aim/Reticle");
  ASSERT_NE(reticle, nullptr);
  const Vec2 aim = reticle->Object().GetComponent<RectTransform>()->ScreenRect().Center();
  EXPECT_GT(glm::distance(aim, pause.Center()), screen.y * 0.25f) << "far from where the aiming drags start";
  auto picture = Picture();
  ASSERT_TRUE(picture);
  auto bar = Rgb(*picture, pause.Center() + Vec2(pause.size.x * 0.125f, 0));
  EXPECT_GT(bar[0] + bar[1] + bar[2], 600) << "a white bar of the pause sign";
  Touch(pause.Center());
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_TRUE(panel->HoldsPause());
  Touch(Centre(*panel->closeButton));
  EXPECT_FALSE(panel->HoldsPause());
}

// Every screen that opens over play is drawn over the reticle, not under it.
TEST_F(SettingsShot, TheScreensDrawOverTheReticle) {
  Boot("reticle.png");
  SceneObject* reticle = engine.Find("Reticle");
  ASSERT_NE(reticle, nullptr);
  EmitterUc* hud = engine.FindObjectOfType<EmitterUc>();
  ASSERT_NE(hud, nullptr);
  Transform& canvas = hud->GetTransform();
  // The canvas child that holds the reticle, drawn in the canvas's child order.
  Transform* holder = &reticle->GetTransform();
  while (holder->Parent() != &canvas) holder = holder->Parent();
  for (const char* screen : {"RewardedEnemy", "Hostage", "Lose", "Complete", "RewardedGun", "RewardedLevel", "ReturnGift",
                             "Chests", "Settings"}) {
    Transform* root = canvas.Find(screen);
    ASSERT_NE(root, nullptr) << screen;
    EXPECT_LT(holder->SiblingIndex(), root->SiblingIndex()) << screen;
  }
}

TEST_F(SettingsShot, TheGameAsksForAReviewAfterThreeWinsWithItsDialogueOverEverything) {
  prefs.SetInt(StoredKeys::FakeLevel, 3);
  Boot("review.png");
  auto* rater = &AppRater::AppRaterManager::Instance();
  AppRater::LocalReviewManager* local = nullptr;
  for (int i = 0; i < 300 && !(local && local->Overlay()); ++i) {
    engine.Step();
    local = dynamic_cast<AppRater::LocalReviewManager*>(rater->Service());
  }
  ASSERT_TRUE(local && local->Overlay()) << "the dialogue came up";
  Transform* star = local->Overlay()->GetTransform().Find("Card/Star4");
  ASSERT_NE(star, nullptr);
  Touch(Centre(star->Object()), 4, 4);
  EXPECT_EQ(local->Rating(), 4);
  auto picture = Picture();
  ASSERT_TRUE(picture);
  auto lit = Rgb(*picture, Centre(star->Object()));
  EXPECT_GT(lit[0], 200) << "the fourth star is lit gold";
  EXPECT_LT(lit[2], 100);
  Transform* fifth = local->Overlay()->GetTransform().Find("Card/Star5");
  auto unlit = Rgb(*picture, Centre(fifth->Object()));
  EXPECT_GT(unlit[2], 180) << "the fifth is grey";
  Transform* submit = local->Overlay()->GetTransform().Find("Card/Submit");
  Touch(Centre(submit->Object()));
  EXPECT_EQ(local->Overlay(), nullptr);
  EXPECT_EQ(prefs.GetInt(StoredKeys::ReviewAsked), 1);
}

}  // namespace
