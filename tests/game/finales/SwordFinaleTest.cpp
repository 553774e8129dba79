// The sword finale's targets and stage in a booted level: towers and fortresses hand out their
// multipliers once each and answer a hit, the corridor is laid out from the shared generator,
// and the shipped stage plays from its start through the assembly, the load, the launcher's turn
// and the flight to its completion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/anim/AnimController.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextLabel3D.h"
#include "game/economy/BonusManager.h"
#include "game/economy/FragmentCounter.h"
#include "game/finales/BonusInformation.h"
#include "game/finales/BonusTrigger.h"
#include "game/finales/CreateMap.h"
#include "game/finales/EndGameUI.h"
#include "game/finales/FinaleStage.h"
#include "game/finales/Fortress.h"
#include "game/finales/Mortar.h"
#include "game/finales/SwordController.h"
#include "game/finales/Tower.h"
#include "tests/game/finales/FinaleFixture.h"

namespace shardshot {
namespace {

using namespace EndGame;

class FinaleTargets : public FinaleFixture {
 protected:
  SceneObject& Spawn(const std::string& name, const Vec3& at = kSite) {
    auto t = resources.LoadTemplate(name);
    EXPECT_TRUE(t) << name;
    SceneObject& o = t->Instantiate(*engine);
    o.GetTransform().SetPosition(at);
    Step();
    return o;
  }
  template <typename Layer>
  static std::multiset<int> Labels(const std::vector<Layer>& layers, Ref<TextLabel3D> Layer::*label) {
    std::multiset<int> out;
    for (const Layer& layer : layers) {
      const std::string& text = (layer.*label)->text;
      EXPECT_EQ(text.substr(0, 1), "X");
      out.insert(std::stoi(text.substr(1)));
      EXPECT_EQ(std::stoi(text.substr(1)), layer.bonusInformation->bonusMultiply) << "the label shows the multiplier";
    }
    return out;
  }
};

// Each layer shows its own multiplier, whatever the draw: the tower's six show X5 to X10, the
// fortress's three X6, X8 and X10.
TEST_F(FinaleTargets, EveryTowerAndFortressLayerShowsADistinctMultiplier) {
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    engine->GetRandom().Seed(seed);
    auto& tower = *Spawn("finales/Tower").GetComponent<Tower>();
    EXPECT_EQ(Labels(tower.layers, &Tower::LayerStruct::text), (std::multiset<int>{5, 6, 7, 8, 9, 10}));
    auto& fortress = *Spawn("finales/Fortress", kSite + Vec3(10, 0, 0)).GetComponent<Fortress>();
    EXPECT_EQ(Labels(fortress.fortressLayers, &Fortress::FortressLayer::textLabel), (std::multiset<int>{6, 8, 10}));
    fortress.DestroyText();
    for (const auto& layer : fortress.fortressLayers) EXPECT_EQ(layer.textLabel->text, "");
    engine->Destroy(tower.Object());
    engine->Destroy(fortress.Object());
    Step();
  }
}

// DestroyLevel(k) drops layer k at once and each layer below 0.1 s of real time after the one
// above, each with its label; the layers above k stand. A hit on a layer's trigger does the same
// from that layer, and a layer already down collapses again without fault.
TEST_F(FinaleTargets, ATowerCollapsesFromTheStruckLayerDownATenthOfASecondApart) {
  struct Case {
    int level;
    std::vector<int> fallFrames;  // frame after the call at which layers k, k-1, ... 0 are down
  };
  const Case cases[] = {{0, {0}}, {3, {0, 6, 12, 18}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    auto& tower = *Spawn("finales/Tower").GetComponent<Tower>();
    tower.DestroyLevel(c.level);
    for (int frame = 0; frame <= 24; ++frame) {
      for (int i = 0; i < static_cast<int>(tower.layers.size()); ++i) {
        const int k = c.level - i;  // the position of layer i in the fall order
        const bool due = i <= c.level && frame >= c.fallFrames[k];
        EXPECT_EQ(tower.LayerFallen(i), due) << "layer " << i << " at frame " << frame;
        if (i > c.level) {
          EXPECT_TRUE(tower.layers[i].text.IsAlive());
        }
      }
      Step();
    }
    for (int i = 0; i <= c.level; ++i) EXPECT_FALSE(tower.layers[i].text.IsAlive()) << "layer " << i << "'s label";
    tower.DestroyLevel(c.level);
    Step(20);
    engine->Destroy(tower.Object());
    Step();
  }
  auto& tower = *Spawn("finales/Tower").GetComponent<Tower>();
  tower.layers[2].bonusInformation->GetComponent<BonusTrigger>()->Hit();
  Step(15);
  EXPECT_TRUE(tower.LayerFallen(2) && tower.LayerFallen(1) && tower.LayerFallen(0));
  EXPECT_FALSE(tower.LayerFallen(3));
}

// The corridor: targets at least 1.5 off the axis in x and in y, the first at twice the largest
// gap, coin trails of ceil(length) coins one unit apart from the target's depth, a finish target
// at the end with its multiplier; the same seed lays the same corridor.
TEST_F(FinaleTargets, TheCorridorIsLaidOutFromTheSharedGenerator) {
  auto build = [&](float longestTrail, uint64_t seed) {
    engine->GetRandom().Seed(seed);
    SceneObject& root = engine->CreateObject("Corridor");
    root.GetTransform().SetPosition(kSite);
    auto& map = root.AddComponent<CreateMap>();
    map.bonuses = {{TemplateRef{"finales/Fortress"}, 4, {}, {}}, {TemplateRef{"finales/TowerSmall"}, 7, {}, {}}};
    map.finishBonus1 = {TemplateRef{"finales/FortressFinish"}, 3, {0, 1, 0}, {0, 0, 0}};
    map.spawnDistance = {longestTrail, 6};
    map.spawnCount = 6;
    map.coinTemplate = TemplateRef{"finales/FinaleCoin"};
    map.minDistance = -3;
    map.maxDistance = 3;
    Step();
    return &map;
  };
  struct Case {
    float longestTrail;
    int coins;
  };
  for (const Case& c : {Case{3.0f, 3}, Case{3.2f, 4}}) {
    SCOPED_TRACE(c.longestTrail);
    CreateMap& map = *build(c.longestTrail, 7);
    ASSERT_EQ(map.Targets().size(), 7u);
    EXPECT_EQ(map.TrailCoins(), std::vector<int>(6, c.coins));
    float depth = 0;
    for (size_t i = 0; i < 6; ++i) {
      const Vec3 local = map.Targets()[i]->GetTransform().LocalPosition();
      EXPECT_GE(std::abs(local.x), CreateMap::AxisClearance);
      EXPECT_GE(std::abs(local.y), CreateMap::AxisClearance);
      if (i == 0) {
        EXPECT_FLOAT_EQ(local.z, 2 * 6.0f);
      } else {
        EXPECT_GE(local.z - depth, c.longestTrail - 1e-4f);
      }
      depth = local.z;
    }
    std::vector<SceneObject*> coins;
    for (SceneObject* o : engine->FindObjectsWithTag("Coin"))
      if (o->GetTransform().Parent() == &map.GetTransform()) coins.push_back(o);
    ASSERT_EQ(coins.size(), static_cast<size_t>(6 * c.coins));
    const Vec3 first = map.Targets()[0]->GetTransform().LocalPosition();
    for (int e = 0; e < c.coins; ++e) EXPECT_FLOAT_EQ(coins[e]->GetTransform().LocalPosition().z, first.z + e);
    SceneObject& finish = *map.Targets()[6];
    EXPECT_EQ(finish.GetComponent<BonusInformation>()->bonusMultiply, 3);
    EXPECT_FLOAT_EQ(finish.GetTransform().Position().y, kSite.y + 1);
    EXPECT_GT(finish.GetTransform().Position().z, kSite.z + depth);
    engine->Destroy(finish);
    engine->Destroy(map.Object());
    Step();
  }
  // The same seed, the same corridor.
  std::vector<Vec3> first, second;
  for (auto* out : {&first, &second}) {
    CreateMap& map = *build(4, 11);
    for (const auto& t : map.Targets()) out->push_back(t->GetTransform().Position());
    engine->Destroy(*map.Targets().back());
    engine->Destroy(map.Object());
    Step();
  }
  EXPECT_EQ(first, second);
}

// The shipped stage, wired in its own file: the start assembles the sword from the fragments,
// the assembled sword loads, rotateGun turns the launcher, the turn's closing event fires it, and
// the flight's end completes the stage.
TEST_F(FinaleTargets, TheShippedStagePlaysFromItsStartToItsCompletion) {
  for (int i = 0; i < 12; ++i) FragmentCounter::AddFragment();
  SceneObject& root = Spawn("finales/SwordFinale");
  auto& stage = *root.GetComponent<FinaleStage>();
  auto& sword = *root.GetComponentInChildren<SwordController>();
  auto* hud = engine->FindWithTag("EndGameUI");
  ASSERT_NE(hud, nullptr);
  auto& ui = *hud->GetComponent<EndGameUI>();
  EXPECT_FALSE(ui.progressBarObject->ActiveInHierarchy());
  bool loaded = false, fired = false;
  sword.rotateGun.listeners.AddListener([&] { loaded = true; });
  root.GetTransform().Find("Mortar")->Object().GetComponent<Mortar>()->rotateCompleteEvent.listeners.AddListener(
      [&] { fired = true; });
  stage.Begin();
  EXPECT_TRUE(sword.IsCreating());
  EXPECT_TRUE(ui.progressBarObject->ActiveInHierarchy());
  Step();
  const std::string hint = ui.progressBarObject->GetTransform().Find("Hint")->Object().GetComponent<Image>()->SpriteName();
  EXPECT_EQ(hint.rfind("ui/finale/TapHint", 0), 0u) << "the hint shows one of its pictures: " << hint;
  for (int f = 0; f < 300 && sword.IsCreating(); ++f) {
    if (f % 3 == 0) finger->Tap(ScreenCentre());
    Step();
  }
  EXPECT_EQ(sword.CurrentShardsCount(), 12);
  EXPECT_EQ(FragmentCounter::GetFragments(), 0);
  ASSERT_TRUE(StepUntil([&] { return loaded; }, 240)) << "the sword never loaded";
  EXPECT_FALSE(fired);
  ASSERT_TRUE(StepUntil([&] { return fired; }, 120)) << "the launcher's turn never fired it";
  EXPECT_TRUE(sword.IsMoving());
  Transform& mortar = *root.GetTransform().Find("Mortar");
  EXPECT_FALSE(mortar.Find("Barrel/Smoke")->Object().GetComponent<ParticleSystem>()->Particles().empty())
      << "the shot smokes";
  EXPECT_NEAR(mortar.Find("Barrel")->LocalEulerAngles().x, 90, 1) << "the barrel has turned to face the corridor";
  // The warning zone over the first stretch of the flight lights up as the sword passes.
  auto& zone = *root.GetTransform().Find("RedZone")->Object().GetComponent<AnimController>();
  EXPECT_TRUE(StepUntil([&] { return zone.IsInState("Warning"); }, 60)) << "the warning zone never lit";
  EXPECT_TRUE(StepUntil([&] { return stage.Completed(); }, 60 * 20)) << "the flight never completed the stage";
}

}  // namespace
}  // namespace shardshot
