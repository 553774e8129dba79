#pragma once
// A headless engine with the UI, the advertisement manager on a scripted ad network, a level
// manager whose index and rewarded flag the test sets, and helpers that build small screens out of
// buttons, labels and images. Time moves in 1/60 s frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "engine/anim/AnimController.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "game/level/LevelManager.h"
#include "game/services/AdsManager.h"
#include "tests/game/screens/ScriptedAdNetwork.h"

namespace shardshot {

class ScreenRig : public ::testing::Test {
 protected:
  ScreenRig() {
    RegisterGameTypes();
    engine = std::make_unique<Engine>();
    engine->SetPrefs(&prefs);
    engine->SetBuildScenes({"Preload", "Level"});
    // Loads only count: a screen that reloads the level leaves a load pending.
    engine->SetSceneLoader([](Engine&, const std::string&) {});
    engine->LoadSceneNow("Level");
    engine->AddModule(std::make_unique<DeviceModule>(1080, 1920));
    auto ui = std::make_unique<UiModule>(*engine, DefaultContentDir());
    ui->SetScreenSize(Vec2(1080, 1920));
    engine->AddModule(std::move(ui));
    ads = std::make_shared<ScriptedAdNetwork>();
    ads->interstitialReady = false;
    AdsManager::Instance().SetNetwork(ads, AdUnits{"key", "rewarded", "interstitial", "banner"});
    SceneObject& levelObject = engine->CreateObject("Level");
    levelObject.SetActive(false);  // so the counters are set before it wakes
    level = &levelObject.AddComponent<LevelManager>();
    level->levelSettings.push_back({"Level 1", {"locations/L0"}});
    levelObject.SetActive(true);
    canvas = &engine->CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    engine->Step();
  }

  /// Runs frames for `seconds` of game time.
  void RunSeconds(float seconds) { engine->RunFrames(static_cast<int>(std::lround(seconds / Time::kHeadlessFrame))); }

  SceneObject& Node(const char* name, SceneObject& parent) {
    SceneObject& o = engine->CreateObject(name, &parent.GetTransform());
    o.AddComponent<RectTransform>();
    return o;
  }
  Text& Label(const char* name, SceneObject& parent) { return Node(name, parent).AddComponent<Text>(); }
  Image& Picture(const char* name, SceneObject& parent) { return Node(name, parent).AddComponent<Image>(); }
  // A button with a label and the panel controller the screens animate.
  Button& PanelButton(const char* name, SceneObject& parent) {
    SceneObject& o = Node(name, parent);
    o.AddComponent<Image>();
    o.AddComponent<AnimController>().SetController("UiPanel");
    return o.AddComponent<Button>();
  }
  static bool Shown(const Component* c) { return c && c->Object().ActiveSelf(); }
  bool ReloadRequested() const { return engine->SceneLoadPending(); }

  PrefsStore prefs{":memory:"};
  Resources resources{DefaultContentDir()};
  std::unique_ptr<Engine> engine;
  std::shared_ptr<ScriptedAdNetwork> ads;
  LevelManager* level = nullptr;
  SceneObject* canvas = nullptr;
  LogCapture log;
};

}  // namespace shardshot
