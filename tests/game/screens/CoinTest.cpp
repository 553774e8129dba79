// Coins: the pool throws them out of a broken part, they pop up and tumble, and two to four
// seconds later each turns into a HUD icon that flies into the money counter, paying 1 with the
// pick-up sound. Runs on the shipped coin templates and HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/GameSetup.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "game/economy/MoneyManager.h"
#include "game/screens/CoinPoolUc.h"
#include "game/screens/CoinUc.h"
#include "game/screens/EmitterUc.h"
#include "game/services/SoundManager.h"

using namespace shardshot;

namespace {

// A headless engine with the screen, UI and physics, the shipped HUD, a camera at the origin
// looking down +z, a ground, the sound manager and the coin pool. The store is declared first so
// it outlives the engine, which flushes it when it shuts down.
class Coins : public testing::Test {
 protected:
  Coins() {
    RegisterGameTypes();
    engine = std::make_unique<Engine>();
    engine->SetPrefs(&prefs);
    engine->AddModule(std::make_unique<DeviceModule>(720, 1280));
    auto ui = std::make_unique<UiModule>(*engine, resources.ContentDir());
    ui->SetScreenSize(Vec2(720, 1280));
    engine->AddModule(std::move(ui));
    engine->AddModule(std::make_unique<PhysicsWorld>());

    hud = &resources.LoadTemplate("ui/Hud")->Instantiate(*engine);
    SceneObject& camera = engine->CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    SceneObject& ground = engine->CreateObject("Ground");
    ground.SetLayer(9);
    ground.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vec3(40, 1, 40));
    engine->CreateObject("Sound").AddComponent<SoundManager>().debug = true;
    pool = &engine->CreateObject("Coins").AddComponent<CoinPoolUc>();
    engine->Step();
  }

  std::vector<CoinUc*> LiveCoins() const { return engine->FindObjectsOfType<CoinUc>(); }
  RectTransform& Canvas() const { return *hud->GetComponent<EmitterUc>()->canvas; }
  // Where icons land: the money counter's coin picture, beside the amount.
  RectTransform& Counter() const {
    Transform* panel = hud->GetComponent<EmitterUc>()->moneyText->GetTransform().Parent();
    return *panel->Find("Coin")->Object().GetComponent<RectTransform>();
  }
  // Icons on the canvas itself (the HUD's own coin picture sits inside the money panel).
  std::vector<RectTransform*> Icons() const {
    std::vector<RectTransform*> icons;
    for (Transform* child : Canvas().GetTransform().Children())
      if (child->Object().Name() == "Coin" && !child->Object().IsDestroyed())
        icons.push_back(child->Object().GetComponent<RectTransform>());
    return icons;
  }
  float Seconds() const { return engine->GetTime().time; }

  PrefsStore prefs{":memory:"};
  Resources resources{DefaultContentDir()};
  std::unique_ptr<Engine> engine;
  SceneObject* hud = nullptr;
  CoinPoolUc* pool = nullptr;
  LogCapture log;
};

TEST_F(Coins, APartThrowsThreeCoinsOrTenEachTurnedAboutTheVertical) {
  const struct {
    bool manyCoins;
    size_t coins;
  } cases[] = {{false, 3}, {true, 10}};
  const Vec3 at(0.5f, 1, 6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manyCoins ? "many coins" : "a few coins");
    for (CoinUc* coin : LiveCoins()) engine->DestroyImmediate(coin->Object());
    pool->SpawnCoins(at, c.manyCoins);
    std::vector<CoinUc*> coins = LiveCoins();
    ASSERT_EQ(coins.size(), c.coins);
    std::vector<float> headings;
    for (CoinUc* coin : coins) {
      Transform& t = coin->GetTransform();
      EXPECT_EQ(t.Parent(), &pool->GetTransform());
      EXPECT_NEAR(glm::distance(t.Position(), at), 0, 1e-4f);
      EXPECT_NEAR(glm::dot(t.Up(), math::Up), 1, 1e-4f) << "turned about the vertical only";
      headings.push_back(math::EulerAngles(t.Rotation()).y);
    }
    std::sort(headings.begin(), headings.end());
    EXPECT_GT(headings.back() - headings.front(), 1.0f) << "each its own random heading";
  }
}

TEST_F(Coins, ACoinPopsUpAndFallsBack) {
  pool->SpawnCoins(Vec3(0, 0.2f, 6), false);
  std::vector<Ref<SceneObject>> coins;
  for (CoinUc* coin : LiveCoins()) coins.push_back(coin->Object().GetRef());
  float highest = 0;
  for (int frame = 0; frame < 90; ++frame) {
    engine->Step();
    for (auto& coin : coins) highest = std::max(highest, coin->GetTransform().Position().y);
  }
  EXPECT_GT(highest, 0.7f) << "the pop lifts it well clear of where it appeared";
  for (auto& coin : coins) EXPECT_LT(coin->GetTransform().Position().y, 0.5f) << "and it lands";
}

// Coins in front of the camera fly an icon each into the counter; ones behind it pay all the same.
TEST_F(Coins, EachCoinPaysOneBetweenTwoAndFourSecondsWithTheKeySound) {
  const struct {
    const char* where;
    Vec3 position;
    int icons;
  } cases[] = {{"in view", Vec3(0, 1, 6), 3}, {"behind the camera", Vec3(0, 1, -6), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    prefs.SetInt("Money", 40);
    log.Clear();
    const float start = Seconds();
    pool->SpawnCoins(c.position, false);

    // At each pay-out, the new icon stands where its coin is on the screen.
    std::vector<float> paidAt;
    std::vector<Ref<RectTransform>> icons;
    std::shared_ptr<const char> life = std::make_shared<const char>(0);
    MoneyManager::OnMoneyChange.AddListener(life, [&] {
      paidAt.push_back(Seconds() - start);
      RectTransform* icon = nullptr;
      for (RectTransform* r : Icons())
        if (std::none_of(icons.begin(), icons.end(), [r](const Ref<RectTransform>& seen) { return seen == r; }))
          icon = r;
      if (!icon) return;
      icons.push_back(MakeRef(icon));
      float nearest = 1e9f;
      for (CoinUc* coin : LiveCoins()) {
        Vec3 screen = Camera::Main()->WorldToScreenPoint(coin->GetTransform().Position());
        nearest = std::min(nearest, glm::distance(Vec2(screen), icon->ScreenRect().Center()));
      }
      EXPECT_LT(nearest, 2.0f) << "the icon appears on its coin";
    });

    // Each icon's first place and its place a tenth of a second later (6 frames).
    std::vector<Vec2> lastSeen(3, Vec2(0)), firstSeen(3, Vec2(0)), soonAfter(3, Vec2(0));
    std::vector<int> seenFor(3, 0);
    for (int frame = 0; frame < 5 * 60; ++frame) {
      engine->Step();
      for (size_t i = 0; i < icons.size(); ++i) {
        if (!icons[i]) continue;
        lastSeen[i] = icons[i]->ScreenRect().Center();
        if (seenFor[i] == 0) firstSeen[i] = lastSeen[i];
        if (++seenFor[i] == 7) soonAfter[i] = lastSeen[i];
      }
    }
    life.reset();

    EXPECT_EQ(prefs.GetInt("Money", 0), 43);
    EXPECT_EQ(hud->GetComponent<EmitterUc>()->moneyText->GetText(), "43");
    ASSERT_EQ(paidAt.size(), 3u);
    for (float t : paidAt) {
      EXPECT_GE(t, 2.0f - 0.05f);
      EXPECT_LE(t, 4.0f + 0.05f);
    }
    EXPECT_TRUE(LiveCoins().empty()) << "a coin goes once it has paid";
    EXPECT_EQ(int(icons.size()), c.icons);
    for (size_t i = 0; i < icons.size(); ++i) {
      EXPECT_FALSE(icons[i]) << "icon " << i << " is removed on arrival";
      EXPECT_LT(glm::distance(lastSeen[i], Counter().ScreenRect().Center()), 2.0f)
          << "icon " << i << " was last seen on the money counter's coin";
      // Off the mark at once: a fifth of the half-second flight covers over a third of the way.
      const float way = glm::distance(firstSeen[i], lastSeen[i]);
      EXPECT_GT(glm::distance(firstSeen[i], soonAfter[i]), way / 3)
          << "icon " << i << " leaves the place of its coin quickly";
    }
    EXPECT_EQ(log.Count("Play key sound"), 3) << "the pick-up sound, half a second after each";
  }
}

TEST_F(Coins, APoolWithoutACoinTemplateSaysSoOnceAndDropsNothing) {
  pool->coinTemplate = TemplateRef{"props/NoSuchCoin"};
  pool->SpawnCoins(Vec3(0, 1, 6), true);
  pool->SpawnCoins(Vec3(0, 1, 6), false);
  EXPECT_TRUE(LiveCoins().empty());
  EXPECT_EQ(log.Count("no coins drop"), 1);
}

}  // namespace
