// What a shot's hit does by the hit object's tag: props, chains in reach, hostages even before
// play, the start button shot (with a travelling gun, the level starts when the bullet arrives),
// enemy parts taking the gun's damage, and targets destroyed before the hit came due.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/SmartBodyColliderUc.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"
#include "game/player/BulletUc.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"
#include "tests/game/enemies/EnemyTestBed.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {

// A prop that counts the "Destroy" messages it receives.
class DestroyCounter : public Component {
  SHARDSHOT_COMPONENT(DestroyCounter)
 public:
  int destroyed = 0;
  void Awake() override {
    Offer("Destroy", [this] { ++destroyed; });
  }
};

namespace {

enum TestGun { Single = 0, Travel = 2 };

// Starts play as a player can with an instant gun in hand: a shot at the 3D start button. The
// button breaks and the shop closes on the next frame.
void ShootTheStartButton(Engine& engine, GunSystem& guns) {
  // Calls the resolver directly, without finger or aim ray. A gun must already have been spawned,
  // since the shot refers to the one found in the scene.
  StartButtonUc* button = engine.FindObjectOfType<StartButtonUc>();
  ASSERT_NE(button, nullptr);
  ShotHit shot;
  shot.hitObject = button->Object().GetRef();
  shot.hit.point = button->GetTransform().Position();
  shot.distance = 5;
  shot.gun = MakeRef(engine.FindObjectOfType<GunUc>());
  ShotResolution::Resolve(guns, shot);
  engine.Step();
  ASSERT_TRUE(guns.GameStarted());
}

// Shots are built by hand and passed straight to the resolver, so these tests depend on the hit
// object and the stated distance, not on aiming or on what a ray would strike.
class Resolution : public LevelFixture {
 protected:
  void StartWith(int gun, bool started) {
    prefs.SetInt("RewardedGun", gun);
    StartLevel();
    Startup().emitterUc->spawnGun.Invoke();
    // The spawn has to be stepped before anything looks for the gun, as both HitOn and the start
    // button shot do.
    Step();
    if (started) ShootTheStartButton(*engine, Guns());
  }
  SceneObject& Target(const std::string& tag) {
    SceneObject& o = engine->CreateObject(tag + " target");
    o.SetTag(tag);
    // Lies on the ray that HitOn builds, 10 units from its origin.
    o.GetTransform().SetPosition(Vec3(0, 1.6f, 10));
    counters.push_back(&o.AddComponent<DestroyCounter>());
    return o;
  }
  ShotHit HitOn(SceneObject& target, float distance) {
    ShotHit shot;
    shot.hitObject = target.GetRef();
    shot.hit.point = target.GetTransform().Position();
    shot.ray = Ray{Vec3(0, 1.6f, 0), Vec3(0, 0, 1)};
    // Passed in rather than measured, so a test can vary the reach without moving the target.
    shot.distance = distance;
    shot.gun = MakeRef(engine->FindObjectOfType<GunUc>());
    return shot;
  }
  // Works only for objects made by Target, which carry the counter.
  int Count(SceneObject& o) { return o.GetComponent<DestroyCounter>()->destroyed; }
  std::vector<DestroyCounter*> counters;
};

TEST_F(Resolution, PropsBreakOnlyOncePlayHasStarted) {
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "after the start" : "before the start");
    // Starts a new level on each pass, so the second does not inherit the state of the first.
    StartWith(Single, started);
    for (const char* tag : {"Barrel", "Box", "Stone", "Key", "Reactor", "Untagged"}) {
      SceneObject& prop = Target(tag);
      ShotResolution::Resolve(Guns(), HitOn(prop, 10));
      // An untagged object stays whole even after the start, which shows that the tag decides and
      // not the mere presence of a "Destroy" handler.
      bool expected = started && std::string(tag) != "Untagged";
      EXPECT_EQ(Count(prop), expected ? 1 : 0) << tag;
    }
  }
}

TEST_F(Resolution, AChainBreaksOnlyWithinFifteenUnits) {
  StartWith(Single, true);
  // The limit itself is out of reach: 14.9 breaks the chain and 15.0 does not. Each case gets a
  // fresh chain, so the counts do not add up.
  const std::pair<float, int> cases[] = {{14.9f, 1}, {15.0f, 0}, {3.0f, 1}};
  for (auto [distance, breaks] : cases) {
    SceneObject& chain = Target("Chain");
    ShotResolution::Resolve(Guns(), HitOn(chain, distance));
    EXPECT_EQ(Count(chain), breaks) << distance;
  }
}

TEST_F(Resolution, AHostageShotEvenBeforePlayStartsSuspendsTheLevel) {
  StartWith(Single, false);
  SceneObject& hostage = Target("Hostage");
  ShotResolution::Resolve(Guns(), HitOn(hostage, 8));
  // Uses a level where play has not started, unlike the props, which ignore a shot at that stage.
  EXPECT_EQ(GetWorld().Count<HostageKillEvent>(), 1u);
}

TEST_F(Resolution, ATargetDestroyedBeforeTheHitCameDueIsLeftAlone) {
  StartWith(Single, true);
  SceneObject& barrel = Target("Barrel");
  ShotHit shot = HitOn(barrel, 8);
  // The shot was built while the barrel was alive, as with a bullet still in flight. Its reference
  // turns empty when the barrel goes, and the resolver has to cope with that.
  engine->DestroyImmediate(barrel);
  ShotResolution::Resolve(Guns(), shot);
  EXPECT_FALSE(shot.hitObject);
  // The barrel's counter vanished with it, so the hostage gives the outside evidence: a resolved
  // hit would leave a kill event in the world.
  SceneObject& hostage = Target("Hostage");
  ShotHit late = HitOn(hostage, 8);
  engine->DestroyImmediate(hostage);
  ShotResolution::Resolve(Guns(), late);
  EXPECT_EQ(GetWorld().Count<HostageKillEvent>(), 0u);
}

TEST_F(Resolution, ShootingTheStartButtonWithATravellingGunStartsTheLevelWhenTheBulletArrives) {
  StartWith(Travel, false);
  Entity shop = GetWorld().NewEntityWith(ShopEvent{});
  StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
  // The distance sets the flight time: 13 units at 13 units a second is one second, about 60
  // frames and well within the limit of 120 below.
  ShotHit shot = HitOn(button->Object(), 13);
  shot.hit.point = button->GetTransform().Position();
  ShotResolution::Resolve(Guns(), shot);
  // Two moments are kept apart here: play counts as started at once, while the shop closes and the
  // button breaks only when the bullet arrives.
  EXPECT_TRUE(Guns().GameStarted()) << "play starts with the shot";
  EXPECT_NE(engine->FindObjectOfType<BulletUc>(), nullptr) << "the bullet is spawned at once";
  double shotTime = engine->GetClock().Now();
  ASSERT_TRUE(StepUntil([&] { return !GetWorld().IsAlive(shop); }, 120));
  EXPECT_NEAR(engine->GetClock().Now() - shotTime, 1.0, 1.5 / 60) << "13 units at 13 units per second";
  EXPECT_EQ(GetWorld().Count<ContinueEvent>(), 1u);
  EXPECT_TRUE(button->GunSpawnedState()) << "the button broke";
}

class EnemyHit : public EnemyTestBed {};

TEST_F(EnemyHit, AnEnemyPartTakesTheGunsDamageUpgrade) {
  // Pairs of upgrade level and expected damage. The step from 30 to 50 over four levels comes to 5
  // a level.
  const std::pair<int, int> cases[] = {{0, 30}, {4, 50}};
  for (auto [level, damage] : cases) {
    SCOPED_TRACE(level);
    // Written before the gun is spawned, so that the upgrade is already stored when the gun
    // appears.
    prefs.SetInt("Single_Damage", level);
    Startup().emitterUc->spawnGun.Invoke();
    Step();
    ShootTheStartButton(*engine, Guns());
    EnemyUc& enemy = MakeEnemy(Vec3(30, 0, 30));
    BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 3, 200);
    part.Object().SetTag("Enemy");
    Activate(enemy);
    // The loss of health is compared, not the health left, so the check does not depend on what
    // the part starts with.
    int before = part.Health();
    ShotHit shot;
    shot.hitObject = part.Object().GetRef();
    shot.hit.point = part.GetTransform().Position();
    shot.distance = 10;
    ShotResolution::Resolve(Guns(), shot);
    EXPECT_EQ(before - part.Health(), damage);
    // Each pass uses the level it finds and leaves a fresh one for the next, without the old gun
    // and enemy.
    StartLevel();
    // This state sits on a shared instance, so it is set by hand after the restart to keep the
    // three-shot rule out of the next pass.
    AnalyticsManager::Instance()._threeShotsState = ThreeShotsState::No;
  }
}

TEST_F(EnemyHit, AQueueGunBreaksAPieceAndNeverCountsAsTheEnemysDamage) {
  prefs.SetInt("RewardedGun", 1);  // the queue gun
  StartLevel();
  Startup().emitterUc->spawnGun.Invoke();
  Step();
  ShootTheStartButton(*engine, Guns());
  // Guards the rest of the test: with a gun of another kind the shots below would take the
  // ordinary damage path.
  ASSERT_TRUE(Guns().QueueShoot());
  // With the three-shot rule on, a fourth hit counted by the enemy would kill it.
  AnalyticsManager::Instance()._threeShotsState = ThreeShotsState::Yes;
  // The listener holds its own share of the counter, so the number stays valid even if the
  // listener outlives this test body.
  auto bombs = std::make_shared<int>(0);
  GEventPool::AddListener<BombEvents::SpawnBombEvent>([bombs](const BombEvents::SpawnBombEvent&) { ++*bombs; });

  const Vec3 at(30, 0, 30);
  EnemyUc& enemy = MakeEnemy(at);
  SmartBodyColliderUc& smart = AddSmartPart(AddPart(enemy.GetTransform(), "Chest", 3, 200, Vec3(0, 1, 0), 4));
  enemy.SetGunTypeMode(true);
  Activate(enemy);
  // The model must have at least five pieces, since the unsigned subtraction below would wrap
  // round with fewer.
  const size_t pieces = smart.Parts().size();
  // A copy taken before the shots. The counters are running totals, so only the differences are
  // compared.
  const PlayStats stats = PlayStats::Current();
  ShotHit shot;
  shot.hitObject = smart.Object().GetRef();
  shot.hit.point = smart.GetTransform().Position();
  // Runs from (30, 1, 20) along z towards the part near (30, 1, 30), which agrees with the
  // distance of 10.
  shot.ray = Ray{at + Vec3(0, 1, -10), Vec3(0, 0, 1)};
  shot.distance = 10;
  // Five shots go past the fourth hit, at which the three-shot rule would have killed the enemy.
  for (int i = 0; i < 5; ++i) ShotResolution::Resolve(Guns(), shot);

  EXPECT_EQ(smart.Parts().size(), pieces - 5) << "one piece a shot";
  EXPECT_EQ(enemy.DamageCount(), 0);
  EXPECT_FALSE(enemy.GetDead()) << "no three-shot rule";
  EXPECT_EQ(*bombs, 0) << "no bomb drop";
  EXPECT_EQ(PlayStats::Current().queueHits - stats.queueHits, 5);
  EXPECT_EQ(PlayStats::Current().piecesReleased - stats.piecesReleased, 5);

  // A part the queue-fire model never reached is a content fault, named.
  SceneObject& bare = engine->CreateObject("Bare part");
  // Has the enemy tag but no SmartBodyColliderUc. The resolver must report this in the log and
  // carry on, not fail.
  bare.SetTag("Enemy");
  shot.hitObject = bare.GetRef();
  ShotResolution::Resolve(Guns(), shot);
  EXPECT_TRUE(log.Contains("Shot at 'Bare part' with a queue gun: an enemy part without a SmartBodyColliderUc"));
}

}  // namespace
}  // namespace shardshot
