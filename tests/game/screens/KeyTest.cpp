// The key of a level: a shot collects it once (saved, counted, shown on the HUD counter) and
// its icon flies from where the key stood into the counter and goes; a level whose key was
// already taken removes its key when it starts.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/KeyUc.h"
#include "game/screens/KeyUiUc.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {
namespace {

class KeyInLevel : public LevelFixture {
 protected:
  // Starts play as a player does with the starter gun: a shot at the 3D start button.
  void StartPlay() {
    StartLevel();
    Startup().emitterUc->spawnGun.Invoke();
    Step();
    StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
    ASSERT_NE(button, nullptr);
    ShotResolution::Resolve(Guns(), ShotAt(button->Object()));
    Step();
    ASSERT_TRUE(Guns().GameStarted());
  }
  ShotHit ShotAt(SceneObject& target) {
    ShotHit shot;
    shot.hitObject = target.GetRef();
    shot.hit.point = target.GetTransform().Position();
    shot.distance = glm::distance(shot.hit.point, Vec3(0, 1.6f, 0));
    shot.gun = MakeRef(engine->FindObjectOfType<GunUc>());
    return shot;
  }
  // A key in sight ahead of the first stop, after its first frame (gone if it removed itself).
  Ref<KeyUc> PlaceKey() {
    auto key = resources.Load(TemplateRef{"props/Key"});
    if (!key) throw std::runtime_error("the test key did not load");
    Ref<KeyUc> placed = MakeRef(key->Instantiate(*engine, kKeyAt, math::Identity()).GetComponent<KeyUc>());
    Step();
    return placed;
  }
  std::string KeyCounter() { return Startup().emitterUc->keyText->GetText(); }

  static constexpr Vec3 kKeyAt{1.5f, 1.8f, 9};
};

TEST_F(KeyInLevel, AShotKeyIsSavedCountedAndFliesIntoTheCounter) {
  prefs.SetInt("Key", 2);
  StartPlay();
  const int collected = PlayStats::Current().keysCollected;
  Ref<KeyUc> placed = PlaceKey();
  ASSERT_TRUE(placed) << "no key taken in this level yet";
  SceneObject& key = placed->Object();
  EXPECT_EQ(KeyCounter(), "2");

  // Two hits landing in one frame (a shotgun's pellets) collect the key once.
  ShotResolution::Resolve(Guns(), ShotAt(key));
  ShotResolution::Resolve(Guns(), ShotAt(key));
  EXPECT_EQ(prefs.GetInt("KeyReceived", -1), 1);
  EXPECT_EQ(prefs.GetInt("Key", -1), 3);
  EXPECT_EQ(KeyCounter(), "3");
  EXPECT_EQ(PlayStats::Current().keysCollected - collected, 1);

  // The icon appears where the key stood on the screen, twice its size.
  KeyUiUc* icon = engine->FindObjectOfType<KeyUiUc>();
  ASSERT_NE(icon, nullptr);
  const Vec3 keyOnScreen = Camera::Main()->WorldToScreenPoint(kKeyAt);
  Step();
  EXPECT_EQ(engine->FindObjectOfType<KeyUc>(), nullptr) << "the key is gone from the level";
  RectTransform* rect = icon->GetComponent<RectTransform>();
  EXPECT_LT(glm::distance(rect->ScreenRect().Center(), Vec2(keyOnScreen)), 40.0f);
  EXPECT_GT(icon->GetTransform().LocalScale().x, 1.9f);

  // It glides into the counter, shrinking to its own size, and goes there.
  Ref<KeyUiUc> flying = MakeRef(icon);
  Vec2 last = rect->AnchoredPosition();
  float lastScale = 0;
  ASSERT_TRUE(StepUntil([&] {
    if (!flying) return true;
    last = flying->GetComponent<RectTransform>()->AnchoredPosition();
    lastScale = flying->GetTransform().LocalScale().x;
    return false;
  }, 600));
  EXPECT_LT(glm::distance(last, Vec2(90, -250)), 1.0f) << "it went on the counter";
  EXPECT_NEAR(lastScale, 1.0f, 0.05f);
}

TEST_F(KeyInLevel, ALevelWhoseKeyWasTakenRemovesItsKey) {
  const struct {
    int received;
    bool offered;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.received);
    prefs.SetInt("KeyReceived", c.received);
    StartPlay();
    Ref<KeyUc> key = PlaceKey();
    EXPECT_EQ(static_cast<bool>(key), c.offered);
    EXPECT_EQ(prefs.GetInt("Key"), 0);
  }
}

}  // namespace
}  // namespace shardshot
