// The daemon, the shield, the hostage, the wandering target and the mover on their own: the
// daemon's throwing clock (half a reload first, a moving player dodges, a frozen daemon waits),
// its balls losing the level through the daemon's lose and dying on continue; the shield's tiles
// by depth and its fall; the hostage's cheer; the wandering target's border points; the
// ballistic mover's arc; and a shot at a shield.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/AnimController.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/BallUc.h"
#include "game/enemies/DaemonUc.h"
#include "game/enemies/HostageUc.h"
#include "game/enemies/PhysicUc.h"
#include "game/enemies/ShieldUc.h"
#include "game/enemies/TargetUc.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/enemies/EnemyTestBed.h"

namespace shardshot {
namespace {

// Builds daemons, shields, hostages, wandering targets and a mover in a small scene, steps the
// engine at 60 frames a second and compares what happens with worked-out times, positions and
// counts. The helpers set an enemy up completely before Activate runs its first frame, so fields
// changed later take effect only in play. PlayStats counters are compared with a value read
// beforehand, because earlier tests or cases may have raised them. Objects that can die during a
// test are watched through Ref, which can be asked whether its target is alive; a plain pointer or
// reference must not be used after the step that removes it.
class Gimmicks : public EnemyTestBed {
 protected:
  SceneObject& Player() const { return *engine->FindWithTag("Player"); }

  /// A daemon ten units ahead of the player, throwing from `spawnFromPlayer` units before it.
  DaemonUc& MakeDaemon(float reloadTime, float spawnFromPlayer = 8, float x = 0) {
    const Vec3 player = Player().GetTransform().Position();
    EnemyUc& enemy = MakeEnemy(player + Vec3(x, 0, 10), false);
    enemy.GetTransform().SetRotation(math::Euler(0, 180, 0));  // facing the player, as it will keep
    enemy.stayPut = true;
    enemy.player = Player().GetRef();
    SceneObject& hand = engine->CreateObject("Hand", &enemy.GetTransform());
    // The hand is placed in world space after it is parented. The enemy is turned by 180 degrees,
    // so a local offset would come out mirrored.
    hand.GetTransform().SetPosition(player + Vec3(x, 0, spawnFromPlayer));
    DaemonUc& daemon = enemy.Object().AddComponent<DaemonUc>();
    daemon.ballTemplate = TemplateRef{"props/TestFireBall"};
    daemon.ballSpawnPoint = hand.GetTransformRef();
    daemon.reloadTime = reloadTime;
    return daemon;
  }
  // Dereferences without a check, so the daemon must share its object with an EnemyUc, as
  // MakeDaemon arranges.
  static EnemyUc& EnemyOf(DaemonUc& daemon) { return *daemon.GetComponent<EnemyUc>(); }
};

// What happens to a daemon with reload time 4 over eleven seconds, and when its balls appear.
TEST_F(Gimmicks, TheDaemonThrowsAfterHalfAReloadThenEveryReloadUnlessDodgedOrFrozen) {
  // Times are in seconds from the daemon's first frame. -1 means the event does not happen,
  // because the loop acts only on values above zero; an event at second 0 could not be expressed.
  struct Case {
    const char* name;
    float moveAt = -1;      // the player steps aside once, at this second
    float freezeAt = -1;    // the daemon is frozen from this second
    float continueAt = -1;  // and thawed at this one
    std::vector<float> throws;
    float vanishAt = -1;    // the ball in flight is gone by then
  };
  // Half of the reload of 4 gives the first throw at 2, then 6 and 10; 14 lies past the end. A
  // move at 3 s restarts the half reload: 3 + 2 = 5, then 9. A freeze at 1 s leaves one of the
  // first two seconds to run, so a thaw at 6 s gives 7, then 11.
  const Case cases[] = {
      {"the player stands still", -1, -1, -1, {2, 6, 10}},
      {"the player moves at 3 s", 3, -1, -1, {2, 5, 9}, 3},
      {"frozen from 1 s to 6 s", -1, 1, 6, {7, 11}},
  };
  float x = -20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The shift happens inside the argument, so the three daemons stand at x offsets -10, 0 and 10
    // from the player.
    DaemonUc& daemon = MakeDaemon(4, 8, x += 10);
    Activate(EnemyOf(daemon));
    // Activate ran the first frame: the clock starts with it.
    int frame = 1;
    std::vector<float> throws;
    // Follows Ball() even when it is null, so a ball thrown after an empty frame counts as new
    // even if it reuses the old one's address.
    SceneObject* last = nullptr;
    Ref<SceneObject> firstBall;
    float vanished = -1;
    // The upper bound is inclusive because the frozen case expects a throw at 11 s, on the very
    // last frame.
    for (; frame <= Frames(11); ++frame) {
      const float t = static_cast<float>(frame) / 60.0f;
      // Events are applied before Step, so the daemon meets them in the frame they are timed for.
      // Testing for equality with the frame number makes each happen once per case.
      if (c.moveAt > 0 && frame == Frames(c.moveAt)) Player().GetTransform().Translate(Vec3(0.5f, 0, 0));
      if (c.freezeAt > 0 && frame == Frames(c.freezeAt)) EnemyOf(daemon).onFreeze.Invoke();
      if (c.continueAt > 0 && frame == Frames(c.continueAt)) EnemyOf(daemon).onContinue.Invoke();
      Step();
      SceneObject* ball = daemon.Ball();
      if (ball && ball != last) {
        throws.push_back(t);
        if (!firstBall) firstBall = ball->GetRef();
      }
      // A null firstBall also describes the time before the first throw, hence the check on
      // throws. The vanished < 0 test keeps the first disappearance, whichever ball firstBall
      // refers to later.
      if (firstBall.Get() == nullptr && !throws.empty() && vanished < 0) vanished = t;
      last = ball;
    }
    // Stops here on a wrong count, since the loop below indexes c.throws by the positions in
    // throws.
    ASSERT_EQ(throws.size(), c.throws.size()) << "first at " << (throws.empty() ? -1 : throws[0]) << ", last at "
                                              << (throws.empty() ? -1 : throws.back());
    for (size_t i = 0; i < throws.size(); ++i) EXPECT_NEAR(throws[i], c.throws[i], 0.05f) << "throw " << i;
    if (c.vanishAt > 0) {
      EXPECT_NEAR(vanished, c.vanishAt, 0.05f) << "a moving player dodges the ball in flight";
    }
    // Undoes the sidestep, because MakeDaemon places the next daemon relative to where the player
    // stands.
    if (c.moveAt > 0) Player().GetTransform().Translate(Vec3(-0.5f, 0, 0));
    engine->Destroy(daemon.Object());
    Step();
  }
}

// With a reload of 0.5 the first throw is due after 0.25 s, about 15 frames, well within the 60
// allowed.
TEST_F(Gimmicks, ABallAtThePlayerLosesThroughTheDaemonAndDiesWhenPlayResumes) {
  DaemonUc& daemon = MakeDaemon(0.5f, 1.0f);  // the ball appears within reach of the player
  int loses = 0;
  EnemyOf(daemon).onLose.AddListener([&] { ++loses; });
  int deaths = 0;
  // Counts damage events on the daemon itself, to show that the death of its ball is not passed on
  // to it.
  EnemyOf(daemon).ReceiveDamage.AddListener([&](Transform*) { ++deaths; });
  const int thrown = PlayStats::Current().fireBallsThrown;
  Activate(EnemyOf(daemon));
  ASSERT_TRUE(StepUntil([&] { return daemon.Ball() != nullptr; }, 60));
  EXPECT_EQ(PlayStats::Current().fireBallsThrown, thrown + 1);
  Ref<SceneObject> ball = daemon.Ball()->GetRef();
  EnemyUc* ballEnemy = ball->GetComponent<EnemyUc>();
  ASSERT_NE(ballEnemy, nullptr);
  Step(3);
  EXPECT_GE(loses, 2) << "the ball's reach loses every frame, through the daemon's own lose";
  EXPECT_TRUE(ballEnemy->GetFreeze());
  EXPECT_FALSE(EnemyOf(daemon).GetFreeze()) << "only the ball reached the player";
  EnemyOf(daemon).onContinue.Invoke();
  // Read before the next Step on purpose: ballEnemy is a plain pointer, and the ball it belongs to
  // is gone after that step.
  EXPECT_TRUE(ballEnemy->GetDead()) << "the daemon's continue runs the ball's own continue rule";
  EXPECT_EQ(deaths, 0) << "the ball's death is not the daemon's";
  Step();
  EXPECT_FALSE(ball.IsAlive());
}

TEST_F(Gimmicks, ABallHoldsStillWhileItsEnemyIsFrozenAndKeepsSpinning) {
  DaemonUc& daemon = MakeDaemon(0.2f, 6);
  Activate(EnemyOf(daemon));
  ASSERT_TRUE(StepUntil([&] { return daemon.Ball() != nullptr; }, 60));
  SceneObject& ball = *daemon.Ball();
  BallUc& flight = *ball.GetComponentInChildren<BallUc>();
  // The speed is set on the ball already in flight. The 30 steps measured below last half a
  // second, so 3 units a second should carry it 1.5 units.
  flight.ballSpeed = 3;
  Step();
  const Vec3 before = ball.GetTransform().Position();
  Step(30);
  const float travelled = glm::distance(before, ball.GetTransform().Position());
  EXPECT_NEAR(travelled, 1.5f, 0.06f) << "3 units a second, toward the player";
  EXPECT_LT(glm::distance(ball.GetTransform().Position(), Player().GetTransform().Position()),
            glm::distance(before, Player().GetTransform().Position()));
  ball.GetComponent<EnemyUc>()->Freeze();
  const Vec3 frozenAt = ball.GetTransform().Position();
  // Spin is read from the BallUc's own transform and travel from the ball object's, so the freeze
  // can be seen to stop one and not the other.
  const Quat turn = flight.GetTransform().LocalRotation();
  Step(30);
  EXPECT_EQ(ball.GetTransform().Position(), frozenAt);
  EXPECT_NE(flight.GetTransform().LocalRotation(), turn);
}

TEST_F(Gimmicks, ADeadDaemonStopsThrowingAndTakesItsBallAlong) {
  DaemonUc& daemon = MakeDaemon(1);
  // The enemy's death removes the daemon component, so daemon must not be touched after
  // enemy.Destroy(); this Ref answers for it instead.
  Ref<DaemonUc> kept = MakeRef(&daemon);
  EnemyUc& enemy = EnemyOf(daemon);
  Activate(enemy);
  ASSERT_TRUE(StepUntil([&] { return daemon.Ball() != nullptr; }, 60));
  Ref<SceneObject> ball = daemon.Ball()->GetRef();
  enemy.Destroy();
  Step(2);
  EXPECT_FALSE(ball.IsAlive());
  EXPECT_FALSE(kept.IsAlive()) << "the daemon's component is removed";
  EXPECT_EQ(CountObjects("TestFireBall"), 0);
  // Two seconds cover two full reloads of 1 s, enough for a throw to show up if the clock were
  // still running.
  Step(Frames(2));
  EXPECT_EQ(CountObjects("TestFireBall"), 0) << "no more throws";
}

TEST_F(Gimmicks, ADaemonWithoutItsPiecesSaysSoOnceAndThrowsNothing) {
  const struct {
    const char* name;
    const char* ball;
    bool spawnPoint;
    const char* message;
  } cases[] = {
      {"no spawn point", "props/TestFireBall", false, "it has no ballSpawnPoint"},
      {"a ball that is no ball", "effects/Flash", true, "lacks a BallUc"},
      {"a missing ball", "props/Nothing", true, "did not load"},
  };
  float x = -20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DaemonUc& daemon = MakeDaemon(0.2f, 8, x += 10);
    daemon.ballTemplate = TemplateRef{c.ball};
    if (!c.spawnPoint) daemon.ballSpawnPoint = {};
    // Cleared after the daemon is built, so the count below covers only what is logged from its
    // activation on.
    log.Clear();
    Activate(EnemyOf(daemon));
    // With a reload of 0.2, throws would fall due at about 0.1, 0.3, 0.5, 0.7 and 0.9 s. A single
    // message after a whole second therefore shows the complaint is not repeated at each of them.
    Step(Frames(1));
    EXPECT_EQ(daemon.Ball(), nullptr);
    EXPECT_EQ(CountObjects("Flash"), 0) << "a ball without a BallUc is not left lying about";
    EXPECT_EQ(log.Count(c.message), 1);
    engine->Destroy(daemon.Object());
    Step();
  }
}

// A shield facing -z, with tiles placed by hand: outer ones in front, inner ones behind.
class Shields : public EnemyTestBed {
 protected:
  struct Tile {
    const char* tag;
    Vec3 at;  // local
  };
  // Hangs the shield under a new enemy and the tiles under the shield. mainTile is an index into
  // tiles and picks the piece that holds the shield up. Refs are appended to the fixture's list,
  // so a test that builds a second shield must clear that list first.
  ShieldUc& MakeShield(const std::vector<Tile>& tiles, int mainTile, const Vec3& where = {0, 1, 40}) {
    EnemyUc& enemy = MakeEnemy(where);
    SceneObject& shield = engine->CreateObject("Shield", &enemy.GetTransform());
    shield.SetTag("Shield");
    shield.GetTransform().SetLocalPosition(Vec3(0, 0, 0));
    shield.AddComponent<BoxCollider>().SetIsTrigger(true);
    shield.AddComponent<Rigidbody>().SetIsKinematic(true);
    ShieldUc& uc = shield.AddComponent<ShieldUc>();
    uc.radius = 0.5f;
    // This is the layer the tiles are given below; change the two together.
    uc.layerMask.bits = Layers::Mask(Layers::IgnoreRaycast);
    uc.enemyAnimator = MakeRef(enemy.Object().GetComponentInChildren<AnimController>(true));
    for (size_t i = 0; i < tiles.size(); ++i) {
      SceneObject& tile = engine->CreateObject("Tile" + std::to_string(i), &shield.GetTransform());
      tile.SetTag(tiles[i].tag);
      tile.SetLayer(Layers::IgnoreRaycast);
      tile.GetTransform().SetLocalPosition(tiles[i].at);
      tile.GetTransform().SetLocalScale(Vec3(0.1f));
      tile.AddComponent<BoxCollider>().SetIsTrigger(true);
      auto& body = tile.AddComponent<Rigidbody>();
      body.SetIsKinematic(true);
      if (static_cast<int>(i) == mainTile) uc.mainObject = MakeRef(&body);
      // The parameter hides the member of the same name, so this-> is what reaches the fixture's
      // list.
      this->tiles.push_back(tile.GetRef());
    }
    Activate(enemy);
    return uc;
  }
  /// Which tiles have come loose.
  std::vector<bool> Released() const {
    // Keeps the order in which the tiles were given. A tile that no longer exists reads as false,
    // just like one still held, so ask before the loose tiles' lifetime runs out.
    std::vector<bool> out;
    for (const Ref<SceneObject>& t : tiles) {
      const Rigidbody* body = t ? t->GetComponent<Rigidbody>() : nullptr;
      out.push_back(body && !body->IsKinematic());
    }
    return out;
  }
  std::vector<Ref<SceneObject>> tiles;
};

// The hit lands at the shield's centre with radius 0.5. An outer tile at (-0.2, 0, -0.05) is about
// 0.21 away, so it is in reach. Two such outer tiles come off and spare the inner ones; a single
// one stays, and the inner tiles in reach go instead.
TEST_F(Shields, AHitReleasesTheOuterTilesAroundItOrElseTheInnerOnes) {
  constexpr const char* Outer = ShieldUc::LAYER2;
  constexpr const char* Inner = ShieldUc::LAYER1;
  const Vec3 far(0, 2.5f, 0);  // out of every hit's reach
  const struct {
    const char* name;
    std::vector<Tile> tiles;
    std::vector<bool> released;
  } cases[] = {
      {"two outer tiles in reach release only those two",
       {{Outer, {-0.2f, 0, -0.05f}}, {Outer, {0.2f, 0, -0.05f}}, {Inner, {0, 0, 0.05f}}, {Inner, {0.1f, 0.1f, 0.05f}},
        {Outer, far}},
       {true, true, false, false, false}},
      {"one outer and three inner tiles release the three inner",
       {{Outer, {0, 0, -0.05f}}, {Inner, {-0.2f, 0, 0.05f}}, {Inner, {0.2f, 0, 0.05f}}, {Inner, {0, 0.2f, 0.05f}},
        {Inner, far}},
       {false, true, true, true, false}},
  };
  float x = -10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tiles.clear();
    const int releasedBefore = PlayStats::Current().shieldTilesReleased;
    // The last tile of each case is the one placed far off, and it is made the main piece, so
    // neither hit can bring the whole shield down.
    ShieldUc& shield = MakeShield(c.tiles, static_cast<int>(c.tiles.size()) - 1, {x += 5, 1, 40});
    shield.Destroy(shield.GetTransform().Position());
    EXPECT_EQ(Released(), c.released);
    int count = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
      if (!c.released[i]) {
        EXPECT_EQ(tiles[i]->GetTransform().Parent(), &shield.GetTransform());
        continue;
      }
      ++count;
      SceneObject& tile = *tiles[i];
      EXPECT_EQ(tile.Layer(), Layers::Debris);
      EXPECT_EQ(tile.GetTransform().Parent(), nullptr);
      EXPECT_FALSE(tile.GetComponent<BoxCollider>()->IsTrigger());
    }
    EXPECT_EQ(PlayStats::Current().shieldTilesReleased - releasedBefore, count);
    EXPECT_TRUE(shield.Object().GetComponent<ShieldUc>() != nullptr) << "the main piece holds: the shield stays";
    // Loose tiles drop from where they were.
    std::vector<Vec3> at;
    for (const Ref<SceneObject>& t : tiles) at.push_back(t->GetTransform().Position());
    Step(10);
    for (size_t i = 0; i < tiles.size(); ++i) {
      const Vec3 now = tiles[i]->GetTransform().Position();
      // Only x and z are compared, since loose tiles are meant to drop; a sideways jump would mean
      // that leaving the parent had changed their world position.
      EXPECT_LT(glm::distance(Vec3(now.x, 0, now.z), Vec3(at[i].x, 0, at[i].z)), 0.05f) << "tile " << i;
      if (c.released[i]) EXPECT_LT(now.y, at[i].y) << "tile " << i << " falls";
      else EXPECT_EQ(now.y, at[i].y) << "tile " << i << " holds";
    }
    // The ten steps above already count toward the lifetime, so by now the loose tiles are past
    // it, while the held ones must remain.
    Step(Frames(ShieldUc::TileLifetime) + 2);
    for (size_t i = 0; i < tiles.size(); ++i) EXPECT_EQ(tiles[i].IsAlive(), !c.released[i]) << "tile " << i;
  }
}

TEST_F(Shields, OnceTheMainPieceIsLooseTheShieldFallsAndTheEnemyReacts) {
  ShieldUc& shield = MakeShield({{ShieldUc::LAYER2, {0, 0, -0.05f}}, {ShieldUc::LAYER1, {0, 0, 0.05f}}}, 1);
  SceneObject& object = shield.Object();
  // The parent and the animator are fetched before the hit: afterwards the shield has no parent
  // and its ShieldUc is gone, so neither could be reached through it.
  Transform* enemy = object.GetTransform().Parent();
  AnimController* animator = shield.enemyAnimator.Get();
  const int fallen = PlayStats::Current().shieldsFallen;
  shield.Destroy(object.GetTransform().Position());  // one outer tile: the inner one goes, the main piece
  EXPECT_EQ(Released(), (std::vector<bool>{false, true}));
  EXPECT_EQ(object.GetTransform().Parent(), nullptr);
  // The shield sat at local zero, so the enemy's position is also where the shield was before it
  // was detached.
  EXPECT_LT(glm::distance(object.GetTransform().Position(), enemy->Position()), 1e-4f) << "it falls from where it was";
  EXPECT_EQ(object.Layer(), Layers::Debris);
  EXPECT_FALSE(object.GetComponent<BoxCollider>()->IsTrigger());
  EXPECT_FALSE(object.GetComponent<Rigidbody>()->IsKinematic());
  EXPECT_EQ(object.GetComponent<ShieldUc>(), nullptr) << "the shield is done";
  EXPECT_EQ(PlayStats::Current().shieldsFallen, fallen + 1);
  ASSERT_NE(animator, nullptr);
  Step(6);
  EXPECT_TRUE(animator->IsInState("Shield")) << "in '" << animator->CurrentStateName() << "'";
}

TEST_F(Shields, AShotCracksAShieldOnlyOncePlayHasStarted) {
  prefs.SetInt("RewardedGun", 0);
  // Brings in the gun that FindObjectOfType<GunUc> looks up below.
  Startup().emitterUc->spawnGun.Invoke();
  Step();
  // The unstarted case has to come first, as nothing here takes StartPlay back.
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "started" : "not started");
    tiles.clear();
    ShieldUc& shield = MakeShield({{ShieldUc::LAYER2, {0, 0, -0.05f}}, {ShieldUc::LAYER1, {0, 0, 0.05f}}}, 1,
                                  {started ? 5.0f : -5.0f, 1, 40});
    if (started) Guns().StartPlay();
    // The hit is filled in by hand, so this checks how a shot is resolved and not how a ray finds
    // the shield.
    ShotHit shot;
    shot.hitObject = shield.Object().GetRef();
    shot.hit.point = shield.GetTransform().Position();
    shot.distance = 10;
    shot.gun = MakeRef(engine->FindObjectOfType<GunUc>());
    ShotResolution::Resolve(Guns(), shot);
    // The lone outer tile stays in both cases; only the inner main piece depends on whether play
    // has started.
    EXPECT_EQ(Released(), (std::vector<bool>{false, started}));
  }
}

TEST_F(Gimmicks, AHostageCheersWhenItsLastNeededKillComesAndNeverAgain) {
  SceneObject& hostage = engine->CreateObject("Hostage");
  // Kept inactive until its figure and needKill are in place, so that the hostage starts up with
  // its final settings.
  hostage.SetActive(false);
  engine->CreateObject("Figure", &hostage.GetTransform()).AddComponent<AnimController>().controller = "Hostage";
  HostageUc& uc = hostage.AddComponent<HostageUc>();
  uc.needKill = 3;
  hostage.SetActive(true);
  Step();
  AnimController& animator = *hostage.GetComponentInChildren<AnimController>();
  const int before = PlayStats::Current().hostageCheers;
  std::vector<int> cheers;
  std::vector<bool> cheering;
  for (int kill = 1; kill <= 5; ++kill) {
    GEventPool::SendMessage(HostageEvents::KillEnemyEvent{});
    // Gives the animator a quarter of a second to reach the cheer before its state is read.
    Step(15);
    cheers.push_back(PlayStats::Current().hostageCheers - before);
    cheering.push_back(animator.IsInState("Victory"));
  }
  EXPECT_EQ(cheers, (std::vector<int>{0, 0, 1, 1, 1}));
  EXPECT_EQ(cheering, (std::vector<bool>{false, false, true, true, true}));

  // A hostage that is gone hears nothing more.
  SceneObject& other = engine->CreateObject("Hostage2");
  HostageUc& gone = other.AddComponent<HostageUc>();
  gone.needKill = 1;
  Step();
  // Only the component is destroyed and its object stays. With needKill at 1, the next kill would
  // make it cheer at once if it were still listening.
  engine->Destroy(gone);
  Step();
  GEventPool::SendMessage(HostageEvents::KillEnemyEvent{});
  // Covers both hostages: the first has now heard six kills and the removed one none, and the
  // total is still one cheer.
  EXPECT_EQ(PlayStats::Current().hostageCheers - before, 1);
}

TEST_F(Gimmicks, AWanderingTargetHeadsOnlyForPointsOnItsRectanglesBorder) {
  SceneObject& object = engine->CreateObject("Target");
  object.SetActive(false);
  object.GetTransform().SetPosition({3, 1, 30});
  TargetUc& target = object.AddComponent<TargetUc>();
  // The zones are offsets from the start position. From (3, 1, 30) the target may roam x from 2 to
  // 4 and y from 1 to 3.
  target.horizontalZone = {-1, 1};
  target.verticalZone = {0, 2};
  target.targetSpeed = 2;
  object.SetActive(true);
  Step();
  ASSERT_EQ(target.StartPosition(), Vec3(3, 1, 30));
  std::set<int> edges;
  // No frame runs in this loop, so only the goal changes and the object stays where it was.
  for (int i = 0; i < 400; ++i) {
    target.RandomPoint();
    const Vec3 d = target.TargetPosition() - target.StartPosition();
    SCOPED_TRACE(i);
    EXPECT_EQ(d.z, 0);
    ASSERT_TRUE(d.x >= -1 && d.x <= 1 && d.y >= 0 && d.y <= 2) << d.x << " " << d.y;
    // Exact comparison works because the start and the bounds are small whole numbers: 3 - 1 - 3
    // gives exactly -1 in floating point.
    const bool onBorder = d.x == -1 || d.x == 1 || d.y == 0 || d.y == 2;
    ASSERT_TRUE(onBorder) << d.x << " " << d.y;
    // Edges are numbered left 0, right 1, bottom 2 and top 3; a corner counts for both of its
    // edges.
    if (d.x == -1) edges.insert(0);
    if (d.x == 1) edges.insert(1);
    if (d.y == 0) edges.insert(2);
    if (d.y == 2) edges.insert(3);
  }
  EXPECT_EQ(edges, (std::set<int>{0, 1, 2, 3})) << "every edge comes up";

  // It walks at its speed without overshooting and picks the next point on arrival.
  const Vec3 goal = target.TargetPosition();
  const Vec3 start = object.GetTransform().Position();
  Step();
  const float step = glm::distance(start, object.GetTransform().Position());
  // One frame at speed 2 covers 2 / 60, about 0.033 units, or just the remaining distance if the
  // goal is nearer.
  EXPECT_NEAR(step, std::min(2.0f / 60.0f, glm::distance(start, goal)), 1e-4f);
  // The rectangle's diagonal is about 2.83 units, roughly 85 frames at this speed, so 600 leaves
  // ample room for any goal.
  ASSERT_TRUE(StepUntil([&] { return target.TargetPosition() != goal; }, 600));
  EXPECT_LT(glm::distance(object.GetTransform().Position(), goal), TargetUc::ArriveDistance);
}

TEST_F(Gimmicks, TheStartButtonsTargetRingStopsWhenTheButtonBreaks) {
  StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
  ASSERT_NE(button, nullptr);
  TargetUc* ring = button->GetTargetUc();
  ASSERT_NE(ring, nullptr) << "the test start button has a target ring";
  // The button drops its ring at once, but the component is checked for removal only after a step,
  // when the plain pointer can no longer be used.
  Ref<TargetUc> kept = MakeRef(ring);
  Transform& ringTransform = ring->GetTransform();
  const Vec3 before = ringTransform.Position();
  Step(10);
  EXPECT_NE(ringTransform.Position(), before) << "it wanders while the button stands";
  button->Destroy();
  EXPECT_EQ(button->GetTargetUc(), nullptr);
  Step();
  EXPECT_FALSE(kept.IsAlive());
}

TEST_F(Gimmicks, TheMoverRisesForOnePointSixSecondsThenSinksToTheGround) {
  SceneObject& object = engine->CreateObject("Mover");
  object.SetActive(false);
  object.GetTransform().SetPosition({0, 5, 30});
  PhysicUc& mover = object.AddComponent<PhysicUc>();
  // The push of 10 loses 5 each second and works against a pull of 2, so the upward speed is 8 -
  // 5t and reaches zero at 1.6 s.
  mover.force = {0, 10, 0};
  mover.extinction = 5;
  mover.gravity = 2;
  mover.groundPosition = 4;
  object.SetActive(true);
  Step();
  // Height at every fixed step; the peak comes when 10 - 5t falls to 2.
  float peak = object.GetTransform().Position().y, peakAt = 0, t = 0;
  bool landed = false;
  // Six seconds is the limit; if the mover has not come below the ground height by then, the
  // landing check fails instead of the loop running on.
  for (int i = 0; i < 60 * 6 && !landed; ++i) {
    Step();
    t += 1.0f / 60.0f;
    const float y = object.GetTransform().Position().y;
    // Strictly greater, so if the height levels off at the top the earliest moment is kept as the
    // peak.
    if (y > peak) {
      peak = y;
      peakAt = t;
    }
    landed = y < mover.groundPosition;
  }
  EXPECT_NEAR(peakAt, 1.6f, 0.05f);
  // Rising: 8t - 2.5t^2 over 1.6 s.
  EXPECT_NEAR(peak - 5, 8 * 1.6f - 2.5f * 1.6f * 1.6f, 0.15f);
  ASSERT_TRUE(landed) << "it sinks below the ground height";
  const Vec3 stopped = object.GetTransform().Position();
  Step(30);
  EXPECT_EQ(object.GetTransform().Position(), stopped) << "below the ground it stays put";
}

}  // namespace
}  // namespace shardshot
