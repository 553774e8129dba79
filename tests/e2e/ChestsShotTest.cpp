// The chests screen as a player meets it, from the shipped content on a 1080x1920 screen: the
// chests are tapped through the touch screen, each open one shows what it paid and the money
// counter takes it. The picture is kept in the build folder (screenshots/chests-screen.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/ChestsScreenUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/WinScreenUc.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

TEST(ChestsScreenShot, TappedChestsOpenShowTheirMoneyAndPayIt) {
  RegisterGameTypes();
  // An in-memory store starts empty and leaves no file behind. It and the resources are declared
  // before the engine, so they are destroyed after it and the pointer given to SetPrefs stays
  // valid for the engine's lifetime.
  PrefsStore prefs{":memory:"};
  Resources resources{DefaultContentDir()};
  Engine engine;
  AppOptions options;
  AppDisplay display;
  options.headless = true;
  options.width = 1080;
  options.height = 1920;
  fs::path out = fs::path(SHARDSHOT_BINARY_DIR) / "screenshots";
  fs::create_directories(out);
  options.screenshotPath = (out / "chests-screen.png").string();
  engine.SetPrefs(&prefs);
  ASSERT_TRUE(StartGame(engine, options, display, resources));
  auto finger = std::make_shared<ScriptedPointer>();
  engine.GetModule<DeviceModule>()->AddPointerSource(finger);
  // Stops as soon as the level scene is active, within 120 steps at most; the assertion after it
  // tells arrival from running out of steps.
  for (int i = 0; i < 120 && engine.ActiveSceneName() != "Level"; ++i) engine.Step();
  ASSERT_EQ(engine.ActiveSceneName(), "Level");
  engine.RunFrames(2);

  // A won level's plain collect opens the chests screen over the win screen.
  prefs.SetInt("Key", 4);
  // Starting from zero lets the final balance be compared directly with the sum of the amounts
  // shown.
  prefs.SetInt("Money", 0);
  EmitterUc* hud = engine.FindObjectOfType<EmitterUc>();
  ASSERT_NE(hud, nullptr);
  auto* win = hud->completeParent->GetComponent<WinScreenUc>();
  ASSERT_TRUE(win && win->chestsScreen) << "the win screen leads to the chests screen";
  SceneObject& screen = *win->chestsScreen;
  screen.SetActive(true);
  engine.RunFrames(20);
  auto* chests = screen.GetComponent<ChestsScreenUc>();
  ASSERT_NE(chests, nullptr);
  ASSERT_EQ(chests->buttons.size(), 9u);
  ASSERT_EQ(chests->keys.size(), 3u);

  int paid = 0;
  for (size_t i : {0u, 4u}) {
    Button* chest = chests->buttons[i].Get();
    const Vec2 at = chest->GetComponent<RectTransform>()->ScreenRect().Center();
    // The gesture is scripted first and plays out as the loop below steps the engine. The last
    // wait keeps the pointer busy after the release, so frames still run before the label is read.
    finger->Press(at);
    finger->Wait(4);
    finger->Release();
    finger->Wait(10);
    while (!finger->Idle()) engine.Step();
    const std::string shown = chest->Object().GetComponentInChildren<Text>()->GetText();
    ASSERT_EQ(shown.front(), '+') << "chest " << i;
    // Drops the plus sign before parsing: "+25" and then "+40" would make 65.
    paid += std::stoi(shown.substr(1));
  }
  // The counter's text is compared exactly, so it gets further frames to take the payment.
  engine.RunFrames(30);
  // Four keys less one for each of the two chests.
  EXPECT_EQ(prefs.GetInt("Key"), 2);
  EXPECT_EQ(prefs.GetInt("Money"), paid);
  EXPECT_EQ(hud->moneyText->GetText(), std::to_string(paid));
  EXPECT_EQ(chests->OpenCount(), 2);
  ASSERT_TRUE(display.WriteScreenshot(options));
  // Quiet covers only the load and is lifted before the assertion, which would otherwise return on
  // failure with the log still silenced.
  Log::SetQuiet(true);
  auto picture = Screenshot::LoadPng(options.screenshotPath);
  Log::SetQuiet(false);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1080);
  EXPECT_EQ(picture->height, 1920);
}

}  // namespace
