// The sword in a booted level: its assembly from fragments under the narrowing tap window, the
// order its layers fill in, the flight with its shedding and steering, and how it ends, on a
// bonus target or spent. Small swords are built here; the shipped stage's wiring is in
// SwordFinaleTest.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/device/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/ProgressBar.h"
#include "game/economy/BonusManager.h"
#include "game/economy/FragmentCounter.h"
#include "game/economy/MoneyManager.h"
#include "game/finales/BonusInformation.h"
#include "game/finales/EndGameUI.h"
#include "game/finales/SwordController.h"
#include "game/finales/SwordPart.h"
#include "game/services/PlayStats.h"
#include "tests/game/finales/FinaleFixture.h"

namespace shardshot {
namespace {

using EndGame::SwordController;

class SwordTest : public FinaleFixture {
 protected:
  struct Sword {
    SwordController* controller;
    std::vector<std::vector<MeshRenderer*>> pieces;  // by layer, in list order
  };

  // A sword of bare pieces at the site: one layer per entry of `layerSizes`, started.
  Sword MakeSword(const std::vector<int>& layerSizes, float destroyTime = 0.5f, float speed = 5) {
    SceneObject& root = engine->CreateObject("TestSword");
    root.GetTransform().SetPosition(kSite);
    root.AddComponent<Rigidbody>().SetIsKinematic(true);
    root.AddComponent<BoxCollider>(Vec3(0), Vec3(0.4f, 0.4f, 2));
    SceneObject& view = engine->CreateObject("View", &root.GetTransform());
    auto& sword = root.AddComponent<SwordController>();
    sword.viewTransform = view.GetTransformRef();
    sword.destroyTime = destroyTime;
    sword.swordSpeed = speed;
    Sword out{&sword, {}};
    for (size_t l = 0; l < layerSizes.size(); ++l) {
      SwordController::SwordLayerStruct layer;
      layer.layerName = "Layer" + std::to_string(l);
      out.pieces.emplace_back();
      for (int p = 0; p < layerSizes[l]; ++p) {
        SceneObject& piece = engine->CreateObject("Piece", &view.GetTransform());
        piece.GetTransform().SetLocalPosition({0, 0.1f * p, 0.2f * static_cast<float>(l)});
        auto& renderer = piece.AddComponent<MeshRenderer>();
        layer.swordParts.push_back(MakeRef(&renderer));
        out.pieces.back().push_back(&renderer);
      }
      sword.swordLayers.push_back(std::move(layer));
    }
    Step();
    return out;
  }

  static void GiveFragments(int n) {
    for (int i = 0; i < n; ++i) FragmentCounter::AddFragment();
  }
  // Taps every `every` frames for `frames` frames.
  void TapFor(int frames, int every) {
    for (int f = 0; f < frames; ++f) {
      if (f % every == 0) finger->Tap(ScreenCentre());
      Step();
    }
  }
  // Assembles (tapping), waits for the load and fires as the launcher would.
  void AssembleAndFire(SwordController& sword) {
    sword.StartCreateSword();
    while (sword.IsCreating()) TapFor(1, 4);
    bool loaded = false;
    sword.rotateGun.listeners.AddListener([&] { loaded = true; });
    ASSERT_TRUE(StepUntil([&] { return loaded; }, 300)) << "the sword never settled in the launcher";
    sword.RotateComplete();
  }
};

TEST_F(SwordTest, StartsInvisibleWithEveryPieceRegisteredStillAndHidden) {
  Sword s = MakeSword({2, 3});
  SwordController& sword = *s.controller;
  ASSERT_EQ(sword.swordLayers.size(), 2u);
  for (size_t l = 0; l < 2; ++l) {
    EXPECT_TRUE(sword.swordLayers[l].swordParts.empty());
    ASSERT_EQ(sword.swordLayers[l].initializedSwordPart.size(), s.pieces[l].size());
    for (const auto& part : sword.swordLayers[l].initializedSwordPart) {
      EXPECT_FALSE(part.meshRenderer->Enabled());
      EXPECT_TRUE(part.rigidbody->IsKinematic());
      EXPECT_FALSE(part.spawned);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(sword.RandomRotation()[axis], 0);
    EXPECT_LT(sword.RandomRotation()[axis], 180);
    EXPECT_EQ(sword.RandomRotation()[axis], static_cast<int>(sword.RandomRotation()[axis]));
  }
  EXPECT_EQ(sword.StartPosition(), kSite);
}

// Quick taps keep the wait between pieces near zero, so a piece comes nearly every frame, and
// the window narrows by 0.2 s a second to its floor, just under 0.2 s, after 4 s.
TEST_F(SwordTest, QuickTapsBuildNearlyEveryFrameWhileTheWindowNarrowsToItsFloor) {
  Sword s = MakeSword({400});
  SwordController& sword = *s.controller;
  GiveFragments(400);
  sword.StartCreateSword();
  TapFor(60, 3);
  EXPECT_GE(sword.CurrentShardsCount(), 45) << "a second of quick taps";
  EXPECT_NEAR(sword.TapWindow(), 0.8f, 0.02f);
  TapFor(4 * 60, 3);
  ASSERT_TRUE(sword.IsCreating());
  EXPECT_LE(sword.TapWindow(), 0.2f);
  EXPECT_GT(sword.TapWindow(), 0.19f);
  EXPECT_EQ(sword.CurrentShardsCount() + FragmentCounter::GetFragments(), 400);
  EXPECT_NEAR(sword.ProgressBarAmount(), sword.CurrentShardsCount() / 120.0f, 1e-5f);
}

// The assembly ends on whichever comes first: no fragments left, a full sword, a closed window.
TEST_F(SwordTest, AssemblyEndsOnNoFragmentsAFullSwordOrAClosedWindow) {
  struct Case {
    const char* what;
    std::vector<int> layers;
    int fragments;
    bool tapping;
    int pieces;         // assembled in the end
    int fragmentsLeft;  // in the end
  };
  const Case cases[] = {
      {"no fragments", {3, 3, 2}, 0, true, 0, 0},
      {"fragments run out", {3, 3, 2}, 5, true, 5, 0},
      {"the sword is full", {3, 3, 2}, 20, true, 8, 12},
      {"the window closes", {300}, 300, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FragmentCounter::ClearFragments();
    Sword s = MakeSword(c.layers);
    SwordController& sword = *s.controller;
    GiveFragments(c.fragments);
    int ended = 0;
    sword.endCreateCannonball.listeners.AddListener([&] { ++ended; });
    sword.StartCreateSword();
    int frames = 0;
    while (sword.IsCreating() && frames < 600) {
      if (c.tapping) TapFor(1, 1);
      else Step();
      ++frames;
    }
    // A closed window ends the assembly at the routine's next pass, after its current wait.
    EXPECT_TRUE(StepUntil([&] { return ended > 0; }, 30));
    EXPECT_FALSE(sword.IsCreating());
    EXPECT_EQ(ended, 1);
    if (c.pieces >= 0) {
      EXPECT_EQ(sword.CurrentShardsCount(), c.pieces);
      EXPECT_EQ(FragmentCounter::GetFragments(), c.fragmentsLeft);
    } else {
      // Untapped, the window closes after its second; the wait grows meanwhile.
      EXPECT_NEAR(frames, 60, 3);
      EXPECT_GT(FragmentCounter::GetFragments(), 0);
    }
    // Pieces never assembled leave their lists and stay hidden.
    int listed = 0;
    for (const auto& layer : sword.swordLayers) {
      for (const auto& part : layer.initializedSwordPart) EXPECT_TRUE(part.spawned);
      listed += static_cast<int>(layer.initializedSwordPart.size());
    }
    EXPECT_EQ(listed, sword.CurrentShardsCount());
    engine->Destroy(sword.Object());
    Step();
  }
}

// Layers fill from the last to the first, each in list order; a new piece appears at the spawn
// offset and flies into its place.
TEST_F(SwordTest, LayersFillFromTheLastToTheFirstAndPiecesInListOrder) {
  Sword s = MakeSword({3, 3, 2});
  SwordController& sword = *s.controller;
  sword.partSpawnPosition = {0, -2, 0};
  GiveFragments(5);
  const std::vector<MeshRenderer*> expected = {s.pieces[2][0], s.pieces[2][1], s.pieces[1][0], s.pieces[1][1],
                                               s.pieces[1][2]};
  std::vector<MeshRenderer*> shown;
  std::vector<Vec3> places;
  for (const auto& layer : s.pieces)
    for (MeshRenderer* r : layer) places.push_back(r->GetTransform().Position());
  sword.StartCreateSword();
  for (int f = 0; f < 120 && shown.size() < expected.size(); ++f) {
    for (const auto& layer : s.pieces)
      for (MeshRenderer* r : layer)
        if (r->Enabled() && std::find(shown.begin(), shown.end(), r) == shown.end()) shown.push_back(r);
    TapFor(1, 1);
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(FragmentCounter::GetFragments(), 0);
  Step(45);  // the sword sinks into the launcher a second after the assembly
  EXPECT_NEAR(glm::distance(s.pieces[2][0]->GetTransform().Position(), places[6]), 0, 0.002f)
      << "the first piece is in its place";
  EXPECT_EQ(s.pieces[2][0]->GetComponent<EndGame::SwordPart>(), nullptr) << "and flies no more";
  for (MeshRenderer* r : s.pieces[0]) EXPECT_FALSE(r->Enabled()) << "the first layer got no fragment";
}

// With no fragments nothing is built; the empty sword is still loaded, pitched and fired, and is
// spent one destroyTime into its flight, raising destroySwordEvent 2 s of real time after that.
TEST_F(SwordTest, AnEmptySwordIsLoadedFiredAndSpentAfterOneDestroyTime) {
  Sword s = MakeSword({2, 2}, 0.5f);
  SwordController& sword = *s.controller;
  int destroyed = 0;
  sword.destroySwordEvent.listeners.AddListener([&] { ++destroyed; });
  AssembleAndFire(sword);
  EXPECT_EQ(sword.CurrentShardsCount(), 0);
  const Vec3 seat = kSite - Vec3(0, 1.25f, 0);
  EXPECT_NEAR(glm::distance(sword.StartPosition(), seat), 0, 1e-4f);
  EXPECT_NEAR(sword.GetTransform().LocalEulerAngles().x, 90, 0.01f);
  EXPECT_TRUE(sword.IsMoving());
  Step(27);
  EXPECT_TRUE(sword.IsMoving());
  EXPECT_GT(sword.GetTransform().Position().z, seat.z) << "the launch pose flies along +z";
  EXPECT_NEAR(sword.GetTransform().Position().x, seat.x, 1e-4f);
  Step(6);
  EXPECT_FALSE(sword.IsMoving()) << "spent after one destroyTime";
  Step(110);
  EXPECT_EQ(destroyed, 0);
  Step(15);
  EXPECT_EQ(destroyed, 1);
}

// In flight a piece drops off every destroyTime, the first layer first; each loose piece falls
// and is gone 3 s of real time later.
TEST_F(SwordTest, ShedsOnePiecePerDestroyTimeFromTheFirstLayerOn) {
  Sword s = MakeSword({2, 2}, 0.25f, 0);
  SwordController& sword = *s.controller;
  GiveFragments(4);
  AssembleAndFire(sword);
  ASSERT_EQ(sword.CurrentShardsCount(), 4);
  // The frames at which each piece drops, from the launch.
  std::vector<int> drops;
  for (int frame = 1; frame <= 90 && drops.size() < 4; ++frame) {
    const int before = sword.CurrentShardsCount();
    Step();
    if (sword.CurrentShardsCount() == before - 1) drops.push_back(frame);
  }
  ASSERT_EQ(drops.size(), 4u);
  int last = 0;
  for (int drop : drops) {
    EXPECT_NEAR(drop - last, 15, 1) << "a quarter of a second apart";
    last = drop;
  }
  EXPECT_TRUE(sword.swordLayers[0].initializedSwordPart.empty());
  Ref<SceneObject> loose = s.pieces[0][0]->Object().GetRef();
  EXPECT_EQ(loose->GetTransform().Parent(), nullptr);
  EXPECT_FALSE(s.pieces[0][0]->GetComponent<Rigidbody>()->IsKinematic());
  Step(3 * 60 + 5);
  EXPECT_FALSE(loose.IsAlive());
}

// The first bonus target ends the flight: its multiplier is stored for the next level reward,
// the sword shatters at once and destroySwordEvent follows 3 s of real time later. A coin on the
// way pays 1 and goes.
TEST_F(SwordTest, ACoinPaysOneAndABonusTargetShattersTheSwordAndSetsTheMultiplier) {
  Sword s = MakeSword({3}, 5, 6);
  SwordController& sword = *s.controller;
  GiveFragments(3);
  int destroyed = 0;
  sword.destroySwordEvent.listeners.AddListener([&] { ++destroyed; });
  auto trigger = [&](const char* tag, float z) -> SceneObject& {
    SceneObject& o = engine->CreateObject(tag);
    o.SetTag(tag);
    o.GetTransform().SetPosition(kSite + Vec3(0, -1.25f, z));
    o.AddComponent<BoxCollider>(Vec3(0), Vec3(1, 1, 0.3f)).SetIsTrigger(true);
    return o;
  };
  Ref<SceneObject> coin = trigger("Coin", 2).GetRef();
  trigger("Bonus", 5).AddComponent<EndGame::BonusInformation>().bonusMultiply = 5;
  const int money = MoneyManager::GetMoney();
  const int coins = PlayStats::Current().swordCoins;
  const int hits = PlayStats::Current().finaleTargetsHit;
  AssembleAndFire(sword);
  Ref<SceneObject> swordObject = sword.Object().GetRef();
  ASSERT_TRUE(StepUntil([&] { return !swordObject.IsAlive(); }, 120)) << "the sword never reached the target";
  EXPECT_FALSE(coin.IsAlive());
  EXPECT_EQ(MoneyManager::GetMoney(), money + 1);
  EXPECT_EQ(PlayStats::Current().swordCoins, coins + 1);
  EXPECT_EQ(PlayStats::Current().finaleTargetsHit, hits + 1);
  EXPECT_EQ(BonusManager::StoredBonusMultiply(), 5);
  for (MeshRenderer* piece : s.pieces[0]) {
    EXPECT_EQ(piece->GetTransform().Parent(), nullptr) << "every piece falls loose";
    EXPECT_FALSE(piece->GetComponent<Rigidbody>()->IsKinematic());
  }
  Step(170);
  EXPECT_EQ(destroyed, 0);
  Step(20);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(BonusManager::GetBonusMultiply(), 5) << "the next reward uses the target's multiplier";
  EXPECT_EQ(BonusManager::GetBonusMultiply(), 1) << "and only that one";
}

// A finger held off its touch point steers like a stick, up to 3.1 units from the launch x and
// y; a drag up raises the sword.
TEST_F(SwordTest, SteeringFollowsTheDragAndStopsAtThreePointOneFromTheLaunch) {
  struct Case {
    Vec2 drag;  // in screen widths, from the touch point
    Vec2 direction;
  };
  const Case cases[] = {{{0.3f, 0}, {1, 0}}, {{-0.3f, 0}, {-1, 0}}, {{0, -0.3f}, {0, 1}}, {{0.2f, 0.2f}, {1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << ", " << c.drag.y);
    Sword s = MakeSword({1}, 60, 1);
    SwordController& sword = *s.controller;
    AssembleAndFire(sword);
    const Vec3 launch = sword.StartPosition();
    const float width = static_cast<float>(Input::Current().ScreenWidth());
    finger->Press(ScreenCentre());
    finger->Wait(2);
    finger->Move(ScreenCentre() + c.drag * width);
    Step(20);
    const Vec3 early = sword.GetTransform().Position();
    for (int axis = 0; axis < 2; ++axis) {
      if (c.direction[axis] != 0) {
        EXPECT_GT((early[axis] - launch[axis]) * c.direction[axis], 0.05f);
      }
    }
    Step(400);
    const Vec3 late = sword.GetTransform().Position();
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_LE(std::abs(late[axis] - launch[axis]), SwordController::SteerBound + 1e-4f);
      if (c.direction[axis] != 0) {
        EXPECT_NEAR(late[axis] - launch[axis], c.direction[axis] * 3.1f, 1e-3f);
      }
    }
    finger->Release();
    Step();
    engine->Destroy(sword.Object());
    Step();
  }
}

// The launcher's blast at the shot pushes loose debris within half a unit away from the sword,
// and leaves what lies further alone.
TEST_F(SwordTest, TheExplosionWavePushesOnlyNearbyBodiesOnItsLayers) {
  Sword s = MakeSword({1});
  SwordController& sword = *s.controller;
  sword.explosionLayerMask.bits = 1u << 10;
  auto body = [&](const Vec3& offset, int layer) -> Rigidbody& {
    SceneObject& o = engine->CreateObject("Debris");
    o.SetLayer(layer);
    o.GetTransform().SetPosition(kSite + offset);
    o.AddComponent<BoxCollider>(Vec3(0), Vec3(0.1f));
    auto& rb = o.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    return rb;
  };
  Rigidbody& near = body({0.3f, 0, 0}, 10);
  Rigidbody& far = body({2, 0, 0}, 10);
  Rigidbody& otherLayer = body({-0.3f, 0, 0}, 0);
  Step();
  sword.ExplosionWave();
  Step(2);
  EXPECT_GT(near.Velocity().x, 1) << "pushed away from the sword";
  EXPECT_NEAR(glm::length(far.Velocity()), 0, 1e-4f);
  EXPECT_NEAR(glm::length(otherLayer.Velocity()), 0, 1e-4f);
}

}  // namespace
}  // namespace shardshot
