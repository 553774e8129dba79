// The game as a player meets it, from the shipped content: the level scene follows the first
// scene, touching the 3D start button equips the starter gun, shots fire with their feedback and
// chip the first enemy, and an enemy left alone reaches the rig. The pictures are kept in the
// build folder (screenshots/start-shot.png, screenshots/enemy-hit.png) for people to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppDisplay.h"
#include "app/AppOptions.h"
#include "app/GameSetup.h"
#include "engine/anim/AnimController.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/Haptics.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/level/EcsComponents.h"
#include "game/startup/EcsStartup.h"
#include "game/player/BulletUc.h"
#include "game/player/GunUc.h"
#include "game/player/StartButtonUc.h"
#include "game/props/BombController.h"
#include "game/screens/EmitterUc.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalAdNetwork.h"

namespace fs = std::filesystem;
using namespace shardshot;

namespace {

// The executable's own set-up on a fresh store, with a scripted finger. With a picture name the
// frames are drawn offscreen so the last one can be written.
class Game : public testing::Test {
 protected:
  void Boot(const std::string& picture = "") {
    RegisterGameTypes();
    options.headless = true;
    if (!picture.empty()) {
      fs::path out = fs::path(SHARDSHOT_BINARY_DIR) / "screenshots";
      fs::create_directories(out);
      options.screenshotPath = (out / picture).string();
    }
    engine.SetPrefs(&prefs);
    ASSERT_TRUE(StartGame(engine, options, display, resources));
    engine.GetModule<DeviceModule>()->AddPointerSource(finger);
  }
  void Idle() {
    while (!finger->Idle()) engine.Step();
  }
  // A touch held for `frames`, then the frames after the lift.
  void Touch(Vec2 at, int frames, int after) {
    finger->Press(at);
    finger->Wait(frames);
    finger->Release();
    finger->Wait(after);
    Idle();
  }
  Vec2 OnScreen(const Vec3& world) const { return Vec2(Camera::Main()->WorldToScreenPoint(world)); }
  // A tap on a button shown on the HUD or an advertisement; false when it is not shown.
  bool TapButton(Button* button) {
    if (!button || !button->Object().ActiveInHierarchy()) return false;
    RectTransform* rect = button->GetComponent<RectTransform>();
    if (!rect) return false;
    Touch(rect->ScreenRect().Center(), 3, 10);
    return true;
  }
  // A panel or advertisement that holds the game is answered the way a player would: the bomb
  // panel's "no thanks" or "continue", then the advertisement's close once it offers one.
  bool AnswerInterruptions(EmitterUc& hud) {
    auto* network = AdsManager::Exists() ? dynamic_cast<LocalAdNetwork*>(AdsManager::Instance().Network()) : nullptr;
    if (SceneObject* overlay = network ? network->Overlay() : nullptr) {
      if (!TapButton(overlay->GetComponentInChildren<Button>())) engine.RunFrames(10);
      return true;
    }
    if (!hud.bombPanel || !hud.bombPanel->ActiveInHierarchy()) return false;
    Bomb::BombController* panel = hud.Object().GetComponent<Bomb::BombController>();
    if (!panel || !TapButton(panel->noThanksButton.Get())) engine.RunFrames(10);
    return true;
  }
  // A touch of a tenth of a second on the 3D START button; its lift fires the starting shot.
  void TouchStartButton(int after) {
    StartButtonUc* button = engine.FindObjectOfType<StartButtonUc>();
    ASSERT_NE(button, nullptr);
    Touch(OnScreen(button->GetTransform().Position()), 6, after);
  }

  // Declared first: the engine flushes the store when it shuts down.
  PrefsStore prefs{":memory:"};
  Resources resources{DefaultContentDir()};
  Engine engine;
  AppOptions options;
  AppDisplay display;
  std::shared_ptr<ScriptedPointer> finger = std::make_shared<ScriptedPointer>();
};

TEST_F(Game, TouchingTheStartButtonEquipsTheStarterGunWhichFiresWithItsFeedback) {
  Boot("start-shot.png");
  for (int i = 0; i < 120 && engine.ActiveSceneName() != "Level"; ++i) engine.Step();
  ASSERT_EQ(engine.ActiveSceneName(), "Level") << "the first scene moves on to the level";
  engine.RunFrames(2);

  TouchStartButton(2);
  GunUc* gun = engine.FindObjectOfType<GunUc>();
  ASSERT_NE(gun, nullptr) << "the starter gun is equipped";
  EXPECT_TRUE(engine.FindObjectOfType<StartButtonUc>()->GunSpawnedState());

  // The lift of that touch fired the starting shot; the next touch fires a real one.
  engine.RunFrames(40);
  LogCapture log;
  int pulses = Haptics::Of(engine).Count(HapticStrength::Heavy);
  Touch(Vec2(360, 560), 4, 1);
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
}

TEST_F(Game, ShotsAtTheFirstEnemyChipItsBodyParts) {
  Boot("enemy-hit.png");
  engine.LoadSceneNow("Level");
  engine.RunFrames(2);
  TouchStartButton(40);

  EnemyUc* enemy = engine.FindObjectOfType<EnemyUc>();
  ASSERT_NE(enemy, nullptr) << "the first group is out";
  auto damaged = [&] {
    int hits = 0;
    for (BodyColliderUc* part : enemy->Object().GetComponentsInChildren<BodyColliderUc>())
      hits += part->Health() < part->StartHealth();
    return hits;
  };
  // Each touch lands on the enemy; the lift fires and the gun comes back to "Ready".
  for (int shot = 0; shot < 4 && damaged() == 0; ++shot) Touch(OnScreen(enemy->center->Position()), 3, 45);
  EXPECT_GT(damaged(), 0) << "a shot through the reticle on the enemy hurt a body part";
  for (int shot = 0; shot < 2; ++shot) {  // a couple more, for the picture
    enemy = engine.FindObjectOfType<EnemyUc>();
    if (!enemy) break;
    Touch(OnScreen(enemy->center->Position()) + Vec2(0, -30), 3, 45);
  }
  engine.RunFrames(8);
  EXPECT_TRUE(display.WriteScreenshot(options));
}

TEST_F(Game, AnEnemyLeftAloneReachesThePlayerAndTheLevelIsLost) {
  Boot();
  engine.LoadSceneNow("Level");
  engine.RunFrames(2);
  TouchStartButton(1);
  World& world = *engine.FindObjectOfType<EcsStartup>()->GetWorld();
  for (int frame = 0; frame < 120 * 60 && world.Count<LoseEvent>() == 0; ++frame) engine.Step();
  ASSERT_EQ(world.Count<LoseEvent>(), 1u) << "an enemy walked up to the rig";
  EnemyUc* enemy = engine.FindObjectOfType<EnemyUc>();
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(enemy->GetFreeze()) << "the enemy that reached the player stands frozen";
  engine.RunFrames(30);
  EXPECT_EQ(world.Count<LoseEvent>(), 1u) << "one lose marker however long it waits";
}

TEST_F(Game, ShootingAHostageOpensTheHostageScreen) {
  Boot();
  engine.LoadSceneNow("Level");
  engine.RunFrames(2);
  TouchStartButton(40);
  // A hostage stands in the line of fire, well within the aim ray's reach.
  Transform& camera = Camera::Main()->GetTransform();
  Vec3 at = camera.Position() + camera.Forward() * 8.0f - Vec3(0, 1.6f, 0);
  resources.LoadTemplate("props/Hostage")->Instantiate(engine, at, math::Euler(Vec3(0, 180, 0)));
  engine.RunFrames(2);
  EmitterUc& hud = *engine.FindObjectOfType<EmitterUc>();
  ASSERT_TRUE(hud.hostagePanel);
  EXPECT_FALSE(hud.hostagePanel->ActiveInHierarchy());
  World& world = *engine.FindObjectOfType<EcsStartup>()->GetWorld();
  Touch(OnScreen(at + Vec3(0, 1.1f, 0)), 3, 30);
  EXPECT_EQ(world.Count<HostageKillEvent>(), 1u) << "the shot hit the hostage";
  EXPECT_TRUE(hud.hostagePanel->ActiveInHierarchy()) << "the hostage screen is up";
}

TEST_F(Game, PlayingTheFirstLevelThroughTheTouchScreenReachesTheWinScreen) {
  Boot();
  engine.LoadSceneNow("Level");
  engine.RunFrames(2);
  TouchStartButton(40);
  EmitterUc& hud = *engine.FindObjectOfType<EmitterUc>();
  ASSERT_TRUE(hud.completeParent);
  // Shoot the nearest living enemy's chest until the path ends and the win screen is up.
  for (int shot = 0; shot < 400 && !hud.completeParent->ActiveInHierarchy(); ++shot) {
    if (AnswerInterruptions(hud)) continue;
    EnemyUc* nearest = nullptr;
    float best = 1e9f;
    Vec3 rig = engine.Find("Player")->GetTransform().Position();
    for (EnemyUc* e : engine.FindObjectsOfType<EnemyUc>()) {
      if (e->GetDead() || !e->center) continue;
      float d = glm::distance(e->center->Position(), rig);
      if (d < best) best = d, nearest = e;
    }
    if (!nearest || best > 19) {
      engine.RunFrames(10);  // walking on
      continue;
    }
    Vec3 screen = Camera::Main()->WorldToScreenPoint(nearest->center->Position());
    if (screen.z <= 0) {
      engine.RunFrames(10);
      continue;
    }
    Touch(Vec2(screen), 3, 20);
  }
  EXPECT_TRUE(hud.completeParent->ActiveInHierarchy()) << "the level was won";
  EXPECT_EQ(prefs.GetInt("Level"), 1) << "the next level is due";
  EXPECT_GE(prefs.GetInt("Money"), 50) << "the level reward was paid";
}

}  // namespace
