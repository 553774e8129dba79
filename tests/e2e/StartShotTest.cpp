// The game as a player first meets it, rendered offscreen from the shipped content: the level
// scene follows the first scene, touching the 3D start button equips the starter gun, and the
// next shots fire with their sound, animation, bullet and haptic pulse. The last frame is kept
// in the build folder (screenshots/start-shot.png) for people to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppDisplay.h"
#include "app/AppOptions.h"
#include "app/GameSetup.h"
#include "engine/anim/AnimController.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/Haptics.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/level/EcsComponents.h"
#include "game/level/EcsStartup.h"
#include "game/player/BulletUc.h"
#include "game/player/GunUc.h"
#include "game/player/StartButtonUc.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

TEST(StartShot, TouchingTheStartButtonEquipsTheStarterGunWhichFiresWithItsFeedback) {
  RegisterGameTypes();
  fs::path out = fs::path(SHARDSHOT_BINARY_DIR) / "screenshots";
  fs::create_directories(out);
  fs::path db = out / "start-shot.db";
  fs::remove(db);
  AppOptions options;
  options.headless = true;
  options.screenshotPath = (out / "start-shot.png").string();

  PrefsStore prefs(db);
  Resources resources(SHARDSHOT_SOURCE_DIR "/content");
  Engine engine;
  engine.SetPrefs(&prefs);
  AppDisplay display;
  ASSERT_TRUE(StartGame(engine, options, display, resources));
  auto finger = std::make_shared<ScriptedPointer>();
  engine.GetModule<DeviceModule>()->AddPointerSource(finger);
  auto idle = [&] {
    while (!finger->Idle()) engine.Step();
  };

  for (int i = 0; i < 120 && engine.ActiveSceneName() != "Level"; ++i) engine.Step();
  ASSERT_EQ(engine.ActiveSceneName(), "Level") << "the first scene moves on to the level";
  engine.RunFrames(2);

  StartButtonUc* button = engine.FindObjectOfType<StartButtonUc>();
  ASSERT_NE(button, nullptr);
  Vec2 onButton(Camera::Main()->WorldToScreenPoint(button->GetTransform().Position()));
  finger->Press(onButton);
  finger->Wait(6);  // a touch of a tenth of a second
  finger->Release();
  finger->Wait(2);
  idle();
  GunUc* gun = engine.FindObjectOfType<GunUc>();
  ASSERT_NE(gun, nullptr) << "the starter gun is equipped";
  EXPECT_TRUE(button->GunSpawnedState());

  // The lift of that touch fired the starting shot; the next tap fires a real one.
  engine.RunFrames(40);
  LogCapture log;
  int pulses = Haptics::Of(engine).Count(HapticStrength::Heavy);
  finger->Press(Vec2(360, 560));
  finger->Wait(4);
  finger->Release();
  finger->Wait();
  idle();
  engine.RunFrames(3);
  EXPECT_EQ(log.Count("Shoot"), 1);
  EXPECT_EQ(Haptics::Of(engine).Count(HapticStrength::Heavy), pulses + 1);
  EXPECT_NE(engine.FindObjectOfType<BulletUc>(), nullptr) << "a bullet is flying";
  EXPECT_TRUE(gun->animator->IsInState("Shoot")) << "the gun plays its shot";
  ASSERT_TRUE(display.WriteScreenshot(options));

  Log::SetQuiet(true);
  auto picture = Screenshot::LoadPng(options.screenshotPath);
  Log::SetQuiet(false);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 720);
  EXPECT_EQ(picture->height, 1280);
  engine.Shutdown();
}

TEST(StartShot, ShotsAtTheFirstEnemyChipItsBodyParts) {
  RegisterGameTypes();
  fs::path out = fs::path(SHARDSHOT_BINARY_DIR) / "screenshots";
  fs::create_directories(out);
  AppOptions options;
  options.headless = true;
  options.screenshotPath = (out / "enemy-hit.png").string();
  PrefsStore prefs(":memory:");
  Resources resources(SHARDSHOT_SOURCE_DIR "/content");
  Engine engine;
  engine.SetPrefs(&prefs);
  AppDisplay display;
  ASSERT_TRUE(StartGame(engine, options, display, resources));
  auto finger = std::make_shared<ScriptedPointer>();
  engine.GetModule<DeviceModule>()->AddPointerSource(finger);
  auto idle = [&] {
    while (!finger->Idle()) engine.Step();
  };
  engine.LoadSceneNow("Level");
  engine.RunFrames(2);
  StartButtonUc* button = engine.FindObjectOfType<StartButtonUc>();
  ASSERT_NE(button, nullptr);
  finger->Press(Vec2(Camera::Main()->WorldToScreenPoint(button->GetTransform().Position())));
  finger->Wait(6);
  finger->Release();
  finger->Wait(40);
  idle();

  EnemyUc* enemy = engine.FindObjectOfType<EnemyUc>();
  ASSERT_NE(enemy, nullptr) << "the first group is out";
  auto damaged = [&] {
    int hits = 0;
    for (BodyColliderUc* part : enemy->Object().GetComponentsInChildren<BodyColliderUc>())
      hits += part->Health() < part->StartHealth();
    return hits;
  };
  for (int shot = 0; shot < 4 && damaged() == 0; ++shot) {
    Vec2 chest(Camera::Main()->WorldToScreenPoint(enemy->center->Position()));
    finger->Press(chest);
    finger->Wait(3);
    finger->Release();
    finger->Wait(45);  // the shot and the gun's return to "Ready"
    idle();
  }
  EXPECT_GT(damaged(), 0) << "a shot through the reticle on the enemy hurt a body part";
  for (int shot = 0; shot < 2; ++shot) {  // a couple more, for the picture
    enemy = engine.FindObjectOfType<EnemyUc>();
    if (!enemy) break;
    finger->Press(Vec2(Camera::Main()->WorldToScreenPoint(enemy->center->Position())) + Vec2(0, -30));
    finger->Wait(3);
    finger->Release();
    finger->Wait(45);
    idle();
  }
  engine.RunFrames(8);
  EXPECT_TRUE(display.WriteScreenshot(options));
  engine.Shutdown();
}

TEST(StartShot, AnEnemyLeftAloneReachesThePlayerAndTheLevelIsLost) {
  RegisterGameTypes();
  AppOptions options;
  options.headless = true;
  PrefsStore prefs(":memory:");
  Resources resources(SHARDSHOT_SOURCE_DIR "/content");
  Engine engine;
  engine.SetPrefs(&prefs);
  AppDisplay display;
  ASSERT_TRUE(StartGame(engine, options, display, resources));
  auto finger = std::make_shared<ScriptedPointer>();
  engine.GetModule<DeviceModule>()->AddPointerSource(finger);
  engine.LoadSceneNow("Level");
  engine.RunFrames(2);
  StartButtonUc* button = engine.FindObjectOfType<StartButtonUc>();
  ASSERT_NE(button, nullptr);
  finger->Press(Vec2(Camera::Main()->WorldToScreenPoint(button->GetTransform().Position())));
  finger->Wait(6);
  finger->Release();
  World& world = *engine.FindObjectOfType<EcsStartup>()->GetWorld();
  int frames = 0;
  while (world.Count<LoseEvent>() == 0 && frames < 120 * 60) {
    engine.Step();
    ++frames;
  }
  ASSERT_EQ(world.Count<LoseEvent>(), 1u) << "an enemy walked up to the rig";
  EnemyUc* enemy = engine.FindObjectOfType<EnemyUc>();
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(enemy->GetFreeze()) << "the enemy that reached the player stands frozen";
  engine.RunFrames(30);
  EXPECT_EQ(world.Count<LoseEvent>(), 1u) << "one lose marker however long it waits";
  engine.Shutdown();
}

}  // namespace
