/*
 * Checks single enemies built by the test bed: what kills them, how they freeze, walk and turn
 * back, how they take hits and drop bombs, and how they follow the gun's fire mode. Most tests
 * make an inactive enemy, give it fields and parts, activate it, which runs one frame, and then
 * drive it through its events, its animation state or direct calls. Time passes only by stepping
 * the engine, 60 frames to a second. The rule switches sit in shared manager objects, so a test
 * that depends on one sets it before it makes its enemy.
 */
#include "engine/core/Engine.h"
#include "tests/game/enemies/EnemyTestBed.h"

namespace shardshot {
namespace {

using Damage = BodyColliderUc::DamageAnimationType;

class EnemyUcTest : public EnemyTestBed {};

TEST_F(EnemyUcTest, FallingBelowTheStartHeightKillsAtOnceWithoutExplosion) {
  struct Case {
    float drop;
    bool dies;
  };
  float x = 0;
  // The limit lies between a drop of 2.7 and one of 2.9, measured from the start height of 5. The
  // dying enemy is still at 2.1, so the drop counts and not the height itself.
  for (Case c : {Case{2.7f, false}, Case{2.9f, true}}) {
    SCOPED_TRACE(c.drop);
    EnemyUc& enemy = MakeEnemy({x += 3, 5, 40});
    Activate(enemy);
    // The enemy may be destroyed during the step, so its fate is read through a Ref, which can
    // tell, and not through the plain reference.
    Ref<SceneObject> object = enemy.Object().GetRef();
    std::vector<Transform*> deaths;
    enemy.ReceiveDamage.AddListener([&](Transform* t) { deaths.push_back(t); });
    // Objects are counted over the whole engine, so only the difference tells whether this enemy
    // exploded.
    int boomsBefore = CountObjects("Boom");
    enemy.GetTransform().SetPosition({x, 5 - c.drop, 40});
    Step();
    EXPECT_EQ(object.IsAlive(), !c.dies);
    EXPECT_EQ(deaths.size(), c.dies ? 1u : 0u);
    if (c.dies) {
      EXPECT_EQ(deaths[0], &object.RawUnchecked()->GetTransform());
    }
    EXPECT_EQ(CountObjects("Boom"), boomsBefore);
    // Half a second gives a slow motion that starts late the time to show.
    Step(Frames(0.5f));
    EXPECT_FLOAT_EQ(Time::Get().timeScale, 1.0f) << "no slow motion";
  }
}

TEST_F(EnemyUcTest, ReachingThePlayerFreezesAndLosesEveryFrameThenDiesOnContinue) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  Activate(enemy);
  SceneObject& player = engine->CreateObject("TestPlayer");
  // The player stands 1.5 units away, within the distance at which an enemy has reached it.
  player.GetTransform().SetPosition({20, 0, 41.5f});
  enemy.player = player.GetRef();
  int loses = 0;
  enemy.onLose.AddListener([&] { ++loses; });
  Vec3 before = enemy.GetTransform().Position();
  // onLose fires again in each frame, even though the enemy is frozen from the first one on. The
  // enemy system has to reduce these reports to a single LoseEvent.
  Step(3);
  EXPECT_EQ(loses, 3);
  EXPECT_TRUE(enemy.GetFreeze());
  EXPECT_EQ(enemy.GetTransform().Position(), before) << "a frozen enemy stays put";
  // The enemy still stands at the player, so a continue kills it; merely thawing it would lose the
  // level again in the next frame.
  enemy.onContinue.Invoke();
  EXPECT_TRUE(enemy.GetDead());
  EXPECT_FALSE(enemy.GetFreeze());
}

TEST_F(EnemyUcTest, FreezeStopsTheAnimationAndContinueFarFromThePlayerResumes) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  Activate(enemy);
  SceneObject& player = engine->CreateObject("TestPlayer");
  // At 10 units the player is not reached, so the continue below thaws the enemy instead of
  // killing it.
  player.GetTransform().SetPosition({20, 0, 30});
  enemy.player = player.GetRef();
  enemy.onFreeze.Invoke();
  EXPECT_TRUE(enemy.GetFreeze());
  EXPECT_EQ(enemy.GetAnimator()->Speed(), 0);
  enemy.onContinue.Invoke();
  EXPECT_FALSE(enemy.GetFreeze());
  EXPECT_FALSE(enemy.GetDead());
  EXPECT_EQ(enemy.GetAnimator()->Speed(), 1);
}

TEST_F(EnemyUcTest, WalkingSpeedFollowsStateSwitchAndSettings) {
  struct Case {
    const char* state;
    // Zero means the default speed; any other value here replaces it, as in the Walk_2 case with
    // 0.5.
    float customSpeed;
    MinigunState minigun;
    bool stayPut;
    float perSecond;
  };
  // The default is 0.27 units per second, and the minigun switch lowers it to 0.8 of that, 0.216,
  // for walking and crawling alike. An enemy that stays put, or whose state is not a walking one,
  // does not move.
  const std::vector<Case> cases = {
      {"Walk", 0, MinigunState::Yes, false, 0.216f},
      {"Walk", 0, MinigunState::No, false, 0.27f},
      {"Walk_2", 0.5f, MinigunState::No, false, 0.5f},
      {"Crawl", 0, MinigunState::Yes, false, 0.216f},
      {"Walk", 0, MinigunState::No, true, 0},
      {"Falling", 0, MinigunState::No, false, 0},
      {"Idle", 0, MinigunState::No, false, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " custom " + std::to_string(c.customSpeed));
    AnalyticsManager::Instance()._minigunState = c.minigun;
    EnemyUc& enemy = MakeEnemy({x -= 3, 0, 40});
    enemy.customSpeed = c.customSpeed;
    enemy.stayPut = c.stayPut;
    enemy.GetTransform().SetRotation(math::Euler(0, 180, 0));  // facing -z
    Activate(enemy);
    enemy.GetAnimator()->Play(c.state);
    float z = enemy.GetTransform().Position().z;
    // Sixty frames are one second, so the distance covered equals the speed. It is taken as old z
    // minus new z because the enemy walks toward -z.
    Step(60);
    EXPECT_NEAR(z - enemy.GetTransform().Position().z, c.perSecond, 0.01f);
    EXPECT_NEAR(enemy.GetTransform().Position().x, x, 1e-4f) << "walks along its facing only";
  }
}

// An enemy walks along its facing; one thrown so far off its course that no gun reaches it turns
// back toward the player instead of walking out of the fight for good.
TEST_F(EnemyUcTest, AWalkerBeyondEveryGunsReachTurnsBackToThePlayer) {
  struct Case {
    const char* name;
    float distance;
    bool turns;
  };
  // Just beyond the guns' reach of 20 counts too: one standing against a wall there, walking on
  // the spot, would never come back nor be shot.
  const std::vector<Case> cases = {{"in the fight", 15, false}, {"just out of reach", 21, true}, {"thrown far off", 30, true}};
  // The cases lie 100 units apart, so that the enemies and players of earlier ones are well out of
  // the way.
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyticsManager::Instance()._minigunState = MinigunState::No;
    EnemyUc& enemy = MakeEnemy({x += 100, 0, 40});
    enemy.GetTransform().SetRotation(math::Euler(0, 0, 0));  // facing +z, away from the player
    SceneObject& player = engine->CreateObject("TestPlayer");
    player.GetTransform().SetPosition({x, 0, 40 - c.distance});
    enemy.player = player.GetRef();
    Activate(enemy);
    enemy.GetAnimator()->Play("Walk");
    const float z = enemy.GetTransform().Position().z;
    // In one second the distance changes by 0.27, which crosses the reach of 20 in no case: 15
    // grows to 15.27, and 21 shrinks to 20.73. The enemy therefore keeps one direction for the
    // whole measurement.
    Step(60);
    const float walked = enemy.GetTransform().Position().z - z;
    if (c.turns) EXPECT_NEAR(walked, -0.27f, 0.01f) << "walks toward the player";
    else EXPECT_NEAR(walked, 0.27f, 0.01f) << "keeps its own facing";
    EXPECT_NEAR(enemy.GetTransform().Position().x, x, 1e-4f);
  }
}

TEST_F(EnemyUcTest, BodyKickDoesNotWalk) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  Activate(enemy);
  enemy.GetAnimator()->Play("BodyKick");
  float z = enemy.GetTransform().Position().z;
  // Only a few frames, since the kick must still be playing when the position is compared; the
  // assertion below makes sure of that.
  Step(5);
  ASSERT_TRUE(enemy.GetAnimator()->IsInState("BodyKick"));
  EXPECT_FLOAT_EQ(enemy.GetTransform().Position().z, z);
}

TEST_F(EnemyUcTest, ThreeShotRuleAppliesUpToLevelIndexNine) {
  struct Case {
    ThreeShotsState state;
    int levelIndex;
    bool thirdHitKills;
  };
  float x = 0;
  // Index 9 is the last one with the rule and 10 the first without it; with the switch off the
  // index does not matter.
  for (Case c : {Case{ThreeShotsState::Yes, 9, true}, Case{ThreeShotsState::Yes, 10, false},
                 Case{ThreeShotsState::Yes, 0, true}, Case{ThreeShotsState::No, 9, false}}) {
    SCOPED_TRACE(c.levelIndex);
    AnalyticsManager::Instance()._threeShotsState = c.state;
    LevelManager::Instance()._levelIndex = c.levelIndex;
    EnemyUc& enemy = MakeEnemy({x += 3, 0, 40});
    // Three hits of 30 make 90, less than the 100 health of even one layer, so only the three-shot
    // rule can cause the death.
    BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 3, 100);
    Activate(enemy);
    part.Destroy(30, Damage::Default);
    part.Destroy(30, Damage::Default);
    EXPECT_FALSE(enemy.GetDead());
    part.Destroy(30, Damage::Default);
    EXPECT_EQ(enemy.GetDead(), c.thirdHitKills);
    EXPECT_EQ(part.Removed(), c.thirdHitKills) << "death breaks the body";
  }
}

TEST_F(EnemyUcTest, DestroyTwiceHasEffectOnce) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 2, 50);
  // A separate object, not a child of the enemy, so it would stay behind if the enemy did not take
  // it along.
  Ref<SceneObject> bind = engine->CreateObject("Bind").GetRef();
  enemy.bindObject = bind;
  Activate(enemy);
  int deaths = 0;
  // Adds 1 only for a report that carries the enemy's own transform; a body part's null report
  // would not count.
  enemy.ReceiveDamage.AddListener([&](Transform* t) { deaths += t == &enemy.GetTransform(); });
  int boomsBefore = CountObjects("Boom");
  enemy.Destroy({20, 1, 40});
  enemy.Destroy({20, 1, 40});
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(CountObjects("Boom"), boomsBefore + 1);
  EXPECT_TRUE(part.Removed());
  Step();
  EXPECT_FALSE(bind.IsAlive()) << "the bound object goes with the enemy";
  Ref<SceneObject> object = enemy.Object().GetRef();
  // With the single step above this is just over 4.5 seconds after the death, and the next second
  // takes it past 5.
  Step(Frames(4.5f));
  EXPECT_TRUE(object.IsAlive()) << "the body lies for 5 s";
  Step(Frames(1.0f));
  EXPECT_FALSE(object.IsAlive());
}

TEST_F(EnemyUcTest, BombCarriersDropTheirBombBetweenTheFirstAndTheFourthHit) {
  // The listener is registered without an owner and may outlive the test, so it shares ownership
  // of the count instead of pointing into this function.
  auto drops = std::make_shared<int>(0);
  GEventPool::AddListener<BombEvents::SpawnBombEvent>([drops](const auto&) { ++*drops; });
  // A fixed seed makes the same enemies carry bombs on every run.
  engine->GetRandom().Seed(7);
  int carriers = 0;
  std::vector<int> dropHits;
  for (int i = 0; i < 60; ++i) {
    EnemyUc& enemy = MakeEnemy({-25.0f + i * 0.8f, 0, 60});
    Activate(enemy);
    bool carrier = enemy.WillSpawnBomb();
    carriers += carrier;
    int before = *drops;
    int dropHit = 0;
    // Six hits go two beyond the latest drop, which shows that the bomb falls by the fourth hit
    // and that no second one follows.
    for (int hit = 1; hit <= 6; ++hit) {
      enemy.GetDamage();
      if (*drops != before && !dropHit) dropHit = hit;
    }
    EXPECT_EQ(*drops - before, carrier ? 1 : 0) << "enemy " << i;
    if (carrier) dropHits.push_back(dropHit);
    // Holds for carriers too: the drop clears the flag.
    EXPECT_FALSE(enemy.WillSpawnBomb());
    engine->Destroy(enemy.Object());
  }
  // At 15 % of 60 enemies about 9 are expected, and the bounds accept 3 to 19.
  ASSERT_GT(carriers, 2) << "about 15 % carry a bomb";
  EXPECT_LT(carriers, 20);
  for (int h : dropHits) {
    EXPECT_GE(h, 1);
    EXPECT_LE(h, 4);
  }
  Step();
  int dropped = 0;  // the HUD has a "Bomb" group of its own; dropped bombs are bodies
  for (SceneObject* o : engine->Objects())
    dropped += o->Name() == "Bomb" && !o->IsDestroyed() && o->GetComponent<Rigidbody>() != nullptr;
  // The events only announce a drop; this checks that each one left a real bomb in the scene.
  EXPECT_EQ(dropped, carriers);
}

TEST_F(EnemyUcTest, GunTypeModeSwitchesTheLayeredPartsAndInitializesEarly) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 2, 50);
  // Pooled enemies get the gun's mode before they are ever activated, so the call has to
  // initialize the enemy itself in order to find its parts.
  enemy.SetGunTypeMode(true);  // still inactive in the pool
  EXPECT_TRUE(enemy.Initialized());
  EXPECT_TRUE(enemy.IsQueueShootGun());
  // Queue fire uses its own part model, so the layered collider is switched off, and it comes back
  // with the single-shot mode.
  EXPECT_FALSE(part.Enabled());
  enemy.SetGunTypeMode(false);
  EXPECT_TRUE(part.Enabled());
  EXPECT_FALSE(enemy.IsQueueShootGun());
}

TEST_F(EnemyUcTest, KnockBackValuesByHitReaction) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  using A = BodyColliderUc::AnimationType;
  struct Case {
    A type;
    Vec3 force, torque;
    float duration;
  };
  // Left and right differ only in the sign of the torque around y. A reaction of None gives zeros
  // throughout, including the duration, so it does not knock the enemy back.
  for (const Case& c : {Case{A::BodyKick, {0, 4, -0.2f}, {-3.5f, 0, 0}, 1.5f},
                        Case{A::LeftKick, {0, 2, -0.2f}, {-2.5f, -1, 0}, 1.5f},
                        Case{A::RightKick, {0, 2, -0.2f}, {-2.5f, 1, 0}, 1.5f},
                        Case{A::LegsKick, {0, 3.5f, -0.2f}, {2.5f, 0, 0}, 1.5f},
                        Case{A::HeadKick, {0, 4, -0.2f}, {-2.5f, 0, 0}, 1.5f},
                        Case{A::None, {0, 0, 0}, {0, 0, 0}, 0}}) {
    EnemyUc::BodyKickValues v = enemy.GetBodyKickValues(c.type);
    EXPECT_EQ(v.force, c.force);
    EXPECT_EQ(v.torque, c.torque);
    EXPECT_EQ(v.duration, c.duration);
  }
}

}  // namespace
}  // namespace shardshot
