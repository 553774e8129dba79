// The level's props in a booted level: boxes breaking into their pieces (and telling the tasks
// their colour), chains cut only from close by dropping what they hold, stone clusters tumbling
// apart, a frozen enemy's ball, random spins, and props hidden or shown by time.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/Primitives.h"
#include "game/base/GEventPool.h"
#include "game/enemies/BallUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/level/GameEvents.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/player/StartButtonUc.h"
#include "game/props/BoxUc.h"
#include "game/props/ChainUc.h"
#include "game/props/HideObjectUc.h"
#include "game/props/RotateUc.h"
#include "game/props/StonesUc.h"
#include "game/props/TemporaryHide.h"
#include "game/screens/EmitterUc.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {
namespace {

using Color = AchievementEvents::BoxColorType;

// Props are placed far to the side of the test level's own path and enemies.
const Vec3 PropSite(40, 0, 40);

// Builds its props part by part in code, so each test knows every collider, body and position it
// checks. The helpers only assemble; a prop's own component sets itself up over the following
// frames, so tests call Step() before looking at what it found or made.
class Props : public LevelFixture {
 protected:
  void SetUp() override {
    StartLevel();
    // The tumbling, the fall of pieces and the two-second delays run on game time, so the clock
    // has to run at full speed.
    Time::Get().timeScale = 1;
  }

  /// Starts play as a player does: the gun in hand shoots the 3D start button.
  void StartPlay() {
    Startup().emitterUc->spawnGun.Invoke();
    Step();
    StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
    ASSERT_NE(button, nullptr);
    ShotResolution::Resolve(Guns(), Shot(button->Object(), 5));
    Step();
    // The ASSERT macros return without a value, which is why this helper is void. A failure here
    // leaves only the helper, not the test that called it.
    ASSERT_TRUE(Guns().GameStarted());
  }
  // No ray is cast: the hit is written by hand, so `distance` is whatever the test claims and
  // nothing standing in between matters. The target only has to exist, and a GunUc must already be
  // in the level to be credited with the shot.
  ShotHit Shot(SceneObject& target, float distance) {
    ShotHit shot;
    shot.hitObject = target.GetRef();
    shot.hit.point = target.GetTransform().Position();
    // The ray agrees with the claimed distance: for a target at (40, 8, 40) and a distance of 20
    // it starts at (40, 8, 20) and points along +z to the target.
    shot.ray = Ray{target.GetTransform().Position() - Vec3(0, 0, distance), Vec3(0, 0, 1)};
    shot.distance = distance;
    shot.gun = MakeRef(engine->FindObjectOfType<GunUc>());
    return shot;
  }

  /// A crate of four kinematic pieces inside an outer trigger, as the box templates build it.
  BoxUc& MakeBox(const Vec3& position, Color color) {
    SceneObject& outer = engine->CreateObject("BoxSite");
    outer.GetTransform().SetPosition(position);
    outer.AddComponent<BoxCollider>(Vec3(0, 0.5f, 0), Vec3(1.4f)).SetIsTrigger(true);
    SceneObject& box = engine->CreateObject("Box", &outer.GetTransform());
    box.SetTag("Box");
    box.AddComponent<BoxCollider>(Vec3(0, 0.5f, 0), Vec3(1)).SetIsTrigger(true);
    // Two rows of two: x is -0.25 for even i and 0.25 for odd, y is 0.25 for the first two and
    // 0.75 for the others. At 0.45 wide the pieces leave gaps of 0.05, so they do not overlap when
    // released.
    for (int i = 0; i < 4; ++i) {
      SceneObject& piece = engine->CreateObject("Piece", &box.GetTransform());
      piece.GetTransform().SetLocalPosition(Vec3(i % 2 ? 0.25f : -0.25f, i < 2 ? 0.25f : 0.75f, 0));
      piece.AddComponent<Rigidbody>().SetIsKinematic(true);
      piece.AddComponent<BoxCollider>(Vec3(0), Vec3(0.45f));
    }
    // Added after the pieces exist. Colour and outer collider are filled in right after, so
    // callers get a box that is complete before its first frame.
    BoxUc& uc = box.AddComponent<BoxUc>();
    uc.boxColorType = color;
    uc.parentCollider = MakeRef(outer.GetComponent<BoxCollider>());
    return uc;
  }

  /// A chain hanging from the world on a hinge, a crate on its end.
  ChainUc& MakeChain(const Vec3& position) {
    SceneObject& chain = engine->CreateObject("Chain");
    chain.SetTag("Chain");
    chain.GetTransform().SetPosition(position);
    chain.AddComponent<Rigidbody>().SetIsKinematic(true);
    // The collider spans 0 to 2 units below the pivot, and the one-unit load centred at 2.5 below
    // begins exactly where it ends.
    chain.AddComponent<BoxCollider>(Vec3(0, -1, 0), Vec3(0.2f, 2, 0.2f)).SetIsTrigger(true);
    chain.AddComponent<MeshRenderer>().SetMesh(Primitives::Cube());
    chain.AddComponent<HingeJoint>().SetAxis(Vec3(1, 0, 0));
    SceneObject& load = engine->CreateObject("Load", &chain.GetTransform());
    load.GetTransform().SetLocalPosition(Vec3(0, -2.5f, 0));
    // Kinematic like the chain, so the load hangs still until something releases it; the cut test
    // relies on it not moving before then.
    load.AddComponent<Rigidbody>().SetIsKinematic(true);
    load.AddComponent<BoxCollider>(Vec3(0), Vec3(1)).SetIsTrigger(true);
    return chain.AddComponent<ChainUc>();
  }
};

TEST_F(Props, ABoxTellsTheTasksItsColourUnlessItHasNone) {
  std::vector<Color> heard;
  GEventPool::AddListener<AchievementEvents::HitToBoxEvent>(
      [&](const AchievementEvents::HitToBoxEvent& e) { heard.push_back(e.BoxColorType); });
  for (Color color : {Color::None, Color::Purple, Color::Blue, Color::Green, Color::Red}) {
    SCOPED_TRACE(static_cast<int>(color));
    // The listener stays registered through the loop, so what the previous colour reported has to
    // go first.
    heard.clear();
    BoxUc& box = MakeBox(PropSite, color);
    Step();
    // Called directly instead of through a shot, so this test needs no gun and no started play.
    box.Destroy();
    box.Destroy();  // a blast reaching the broken box tells nobody again
    if (color == Color::None) {
      EXPECT_TRUE(heard.empty());
    } else {
      // Comparing whole vectors checks both the colour and that two calls to Destroy() sent one
      // event.
      EXPECT_EQ(heard, std::vector<Color>{color});
    }
  }
}

TEST_F(Props, AShotBoxFallsApartAndLosesItsCollidersButStays) {
  StartPlay();
  BoxUc& box = MakeBox(PropSite, Color::Red);
  SceneObject& outer = box.GetTransform().Parent()->Object();
  Step();
  // Pins the count, as the loops over the pieces would pass without checking anything if the list
  // were empty.
  ASSERT_EQ(box.ChildRigidbodies().size(), 4u);
  for (const auto& body : box.ChildRigidbodies()) EXPECT_TRUE(body->IsKinematic());

  ShotResolution::Resolve(Guns(), Shot(box.Object(), 8));
  Step();
  EXPECT_TRUE(box.Broken());
  EXPECT_EQ(box.Object().GetComponent<Collider>(), nullptr) << "the box's own collider";
  EXPECT_EQ(outer.GetComponent<Collider>(), nullptr) << "the outer collider";
  ASSERT_FALSE(box.IsDestroyed());
  float lowest = 1e9f;
  for (const auto& body : box.ChildRigidbodies()) {
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->IsKinematic());
  }
  Step(60);
  for (const auto& body : box.ChildRigidbodies()) lowest = std::min(lowest, body->GetTransform().Position().y);
  // The lower pieces start with their centres 0.25 above the site, so even the lowest must have
  // dropped for this to hold.
  EXPECT_LT(lowest, PropSite.y + 0.2f) << "the pieces fell";
}

// A light enemy smashes a box it walks into; a heavy one leaves the box alone.
TEST_F(Props, OnlyALightEnemyWalkingIntoABoxBreaksIt) {
  for (bool light : {true, false}) {
    SCOPED_TRACE(light ? "light" : "heavy");
    // The heavy pass gets its own box ten units aside, clear of the pieces the light pass left
    // behind.
    BoxUc& box = MakeBox(PropSite + Vec3(light ? 0 : 10, 0, 0), Color::None);
    SceneObject& enemy = engine->CreateObject("Walker");
    // Assembled while inactive, so `lightEnemy` is set before the enemy comes to life.
    enemy.SetActive(false);
    enemy.GetTransform().SetPosition(box.GetTransform().Position() + Vec3(0, 0, -3));
    enemy.AddComponent<Rigidbody>().SetIsKinematic(true);
    enemy.AddComponent<BoxCollider>(Vec3(0, 0.8f, 0), Vec3(0.5f, 1.6f, 0.5f));
    enemy.AddComponent<EnemyUc>().lightEnemy = light;
    enemy.SetActive(true);
    Step();
    // Ninety steps of 0.05 carry the enemy 4.5 units from 3 in front of the box, right through and
    // out at the back. The heavy enemy therefore really does cross the box; the light one stops as
    // soon as it breaks.
    for (int i = 0; i < 90 && !box.Broken(); ++i) {
      enemy.GetTransform().Translate(Vec3(0, 0, 0.05f));
      Step();
    }
    EXPECT_EQ(box.Broken(), light);
  }
}

TEST_F(Props, AChainIsOutlinedAndCutOnlyFromWithinFifteenUnits) {
  StartPlay();
  ChainUc& chain = MakeChain(PropSite + Vec3(0, 8, 0));
  Step();
  EXPECT_NE(chain.Object().GetComponent<Outline>(), nullptr);
  SceneObject& load = chain.GetTransform().Find("Load")->Object();
  const float hung = load.GetTransform().Position().y;

  // The shot from too far comes first, on the same chain, so the second one also shows that a
  // refused shot leaves the chain cuttable.
  ShotResolution::Resolve(Guns(), Shot(chain.Object(), 20));
  Step(30);
  EXPECT_FALSE(chain.Cut());
  EXPECT_NE(chain.Object().GetComponent<HingeJoint>(), nullptr);
  EXPECT_NEAR(load.GetTransform().Position().y, hung, 1e-4f) << "still hanging";

  ShotResolution::Resolve(Guns(), Shot(chain.Object(), 10));
  Step();
  EXPECT_TRUE(chain.Cut());
  EXPECT_EQ(chain.Object().GetComponent<HingeJoint>(), nullptr);
  // The load must be released along with the chain: a body left kinematic would not fall, and a
  // collider left a trigger would not come to rest on anything.
  for (Rigidbody* body : chain.Object().GetComponentsInChildren<Rigidbody>()) EXPECT_FALSE(body->IsKinematic());
  for (BoxCollider* c : chain.Object().GetComponentsInChildren<BoxCollider>()) EXPECT_FALSE(c->IsTrigger());
  Step(60);
  EXPECT_LT(load.GetTransform().Position().y, hung - 1) << "what it held fell";
}

TEST_F(Props, ShotStonesTumbleOffAndAreGoneTwoSecondsLaterTheClusterAtOnce) {
  StartPlay();
  SceneObject& cluster = engine->CreateObject("Stones");
  cluster.SetTag("Stone");
  cluster.GetTransform().SetPosition(PropSite + Vec3(0, 1, 0));
  cluster.AddComponent<BoxCollider>(Vec3(0), Vec3(2)).SetIsTrigger(true);
  StonesUc& stones = cluster.AddComponent<StonesUc>();
  std::vector<Ref<SceneObject>> stoneObjects;
  for (int i = 0; i < 3; ++i) {
    SceneObject& stone = engine->CreateObject("Stone" + std::to_string(i), &cluster.GetTransform());
    stone.GetTransform().SetLocalPosition(Vec3(0.6f * (i - 1), 0, 0));
    // Each stone gets only a mesh here. The box collider and kinematic body checked after the
    // first step are StonesUc's work, done for the meshes listed in `stoneMeshes`.
    MeshRenderer& r = stone.AddComponent<MeshRenderer>();
    r.SetMesh(Primitives::Cube());
    stones.stoneMeshes.push_back(MakeRef(&r));
    stoneObjects.push_back(stone.GetRef());
  }
  Step();
  ASSERT_EQ(stones.StoneRigidbodies().size(), 3u);
  for (const auto& stone : stoneObjects) {
    ASSERT_NE(stone->GetComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(stone->GetComponent<Rigidbody>()->IsKinematic());
  }
  stones.HideStones();
  for (const auto& stone : stoneObjects) EXPECT_FALSE(stone->GetComponent<MeshRenderer>()->IsVisible());
  stones.ShowStones();
  for (const auto& stone : stoneObjects) EXPECT_TRUE(stone->GetComponent<MeshRenderer>()->IsVisible());

  // Taken before the shot, because `cluster` is a plain reference and must not be used once the
  // object is gone; a Ref can still be asked and then tests false.
  Ref<SceneObject> clusterRef = cluster.GetRef();
  ShotResolution::Resolve(Guns(), Shot(cluster, 9));
  const float shotAt = Time::Get().time;
  Step();
  EXPECT_FALSE(clusterRef) << "the cluster goes at once";
  for (const auto& stone : stoneObjects) {
    ASSERT_TRUE(stone);
    // The stones must be roots by now, since the parent they hung under no longer exists.
    EXPECT_EQ(stone->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(stone->GetComponent<Rigidbody>()->IsKinematic());
  }
  // Looks 0.1 seconds either side of the lifetime, so frame rounding cannot decide the result.
  ASSERT_TRUE(StepUntil([&] { return Time::Get().time - shotAt >= StonesUc::StoneLifetime - 0.1f; }));
  for (const auto& stone : stoneObjects) EXPECT_TRUE(stone) << "still tumbling before two seconds";
  ASSERT_TRUE(StepUntil([&] { return Time::Get().time - shotAt >= StonesUc::StoneLifetime + 0.1f; }));
  for (const auto& stone : stoneObjects) EXPECT_FALSE(stone) << "gone after two seconds";
}

// A thrown ball spins every frame; it flies at its target only while its enemy is not frozen.
TEST_F(Props, AFrozenEnemysBallSpinsInPlace) {
  for (bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen" : "moving");
    SceneObject& thrower = engine->CreateObject("Thrower");
    thrower.SetActive(false);
    thrower.GetTransform().SetPosition(PropSite);
    EnemyUc& enemy = thrower.AddComponent<EnemyUc>();
    SceneObject& target = engine->CreateObject("BallTarget");
    target.GetTransform().SetPosition(PropSite + Vec3(0, 0, -10));
    SceneObject& ball = engine->CreateObject("Ball", &thrower.GetTransform());
    BallUc& uc = ball.AddComponent<BallUc>();
    uc.target = target.GetTransformRef();
    uc.ballSpeed = 4;
    uc.rotationSpeed = 5;
    thrower.SetActive(true);
    Step();
    // Frozen after the first frame, and the starting pose is read after that, so only the 30
    // frames below count.
    if (frozen) enemy.Freeze();
    const Quat spin = ball.GetTransform().Rotation();
    const Vec3 from = thrower.GetTransform().Position();
    Step(30);
    // The dot product of two unit quaternions is 1 or -1 for the same rotation, hence the absolute
    // value; anything clearly below 1 means the ball has turned.
    EXPECT_GT(1 - std::abs(glm::dot(spin, ball.GetTransform().Rotation())), 1e-4f) << "it spins";
    // Measured on the thrower, not the ball: the ball is its child, and the flight moves the whole
    // enemy.
    const float moved = glm::distance(from, thrower.GetTransform().Position());
    if (frozen) {
      EXPECT_EQ(moved, 0);
    } else {
      // At sixty frames a second this is 2 units, well short of the target 10 away. The tolerance
      // is less than one frame's travel of about 0.067, so a missed frame would show.
      EXPECT_NEAR(moved, 4 * 30 * Time::kHeadlessFrame, 0.05f);
    }
    // Removed at once, so the second pass starts with an empty site.
    engine->DestroyImmediate(thrower);
  }
}

TEST_F(Props, ARandomSpinIsAWholeNumberOfDegreesFromTenTo359) {
  std::set<float> speeds;
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = engine->CreateObject("Sign");
    RotateUc& r = o.AddComponent<RotateUc>();
    r.randomSpeed = true;
    Step();
    EXPECT_EQ(r.rotateSpeed, std::floor(r.rotateSpeed));
    EXPECT_GE(r.rotateSpeed, 10);
    EXPECT_LE(r.rotateSpeed, 359);
    speeds.insert(r.rotateSpeed);
  }
  // There are 350 possible speeds, and 300 even draws would give about 200 different ones, so 100
  // leaves ample room for chance.
  EXPECT_GT(speeds.size(), 100u) << "the speeds are drawn, not fixed";
}

TEST_F(Props, ATemporarilyHiddenPropShowsAfterTwoSecondsNotBefore) {
  SceneObject& prop = engine->CreateObject("Sign");
  prop.GetTransform().SetPosition(PropSite);
  BoxCollider& collider = prop.AddComponent<BoxCollider>();
  MeshRenderer& renderer = prop.AddComponent<MeshRenderer>();
  renderer.SetMesh(Primitives::Cube());
  TemporaryHide& hide = prop.AddComponent<TemporaryHide>();
  hide.boxCollider = MakeRef(&collider);
  hide.meshRenderer = MakeRef(&renderer);
  Step();
  // Read after the frame in which the prop was hidden, so it may lag the real start by a frame;
  // the 0.1 margins below absorb that.
  const float started = Time::Get().time;
  EXPECT_FALSE(collider.Enabled());
  EXPECT_FALSE(renderer.Enabled());
  ASSERT_TRUE(StepUntil([&] { return Time::Get().time - started >= TemporaryHide::ShowDelay - 0.1f; }));
  EXPECT_FALSE(collider.Enabled());
  EXPECT_FALSE(renderer.Enabled());
  ASSERT_TRUE(StepUntil([&] { return Time::Get().time - started >= TemporaryHide::ShowDelay + 0.1f; }));
  EXPECT_TRUE(collider.Enabled());
  EXPECT_TRUE(renderer.Enabled());
}

TEST_F(Props, AHiddenObjectIsSwitchedOffBeforeItsFirstFrameWithItsChildren) {
  SceneObject& prop = engine->CreateObject("Spare");
  SceneObject& child = engine->CreateObject("Part", &prop.GetTransform());
  MeshRenderer& renderer = child.AddComponent<MeshRenderer>();
  renderer.SetMesh(Primitives::Cube());
  prop.AddComponent<HideObjectUc>();
  Step();
  EXPECT_FALSE(prop.ActiveSelf());
  // The child was never switched off itself; its renderer disappears because its parent is
  // inactive.
  EXPECT_FALSE(renderer.IsVisible());
}

}  // namespace
}  // namespace shardshot
