/*
 * Tests how an enemy's ragdoll answers hits, and how a reactor object breaks the body part it is
 * bound to. The puppet cases make an enemy, activate it, then call OnPuppet and step frames while
 * they read velocity, rotation freeze and the stand-up state. The reactor cases go through Build,
 * which leaves the current enemy, part and reactor in fixture pointers that the test then acts on.
 * Settings on AnalyticsManager and the gun type are made before Activate, because the enemy is
 * expected to start up with them.
 */
#include "engine/anim/RagdollPuppet.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "game/enemies/CustomReactorUc.h"
#include "game/enemies/PuppetControllerUc.h"
#include "tests/game/enemies/EnemyTestBed.h"

namespace shardshot {
namespace {

using Damage = BodyColliderUc::DamageAnimationType;
using Anim = BodyColliderUc::AnimationType;

class PuppetAndReactorTest : public EnemyTestBed {};

// The second hit comes 0.5 s into the first 1.5 s wait. If the first wait kept running, the loop
// would count about Frames(1.0f) instead of Frames(1.5f).
TEST_F(PuppetAndReactorTest, StandUpStartsOneFallAfterTheLastHit) {
  struct Case {
    const char* name;
    Vec3 force, torque;
  };
  float x = 0;
  // The zero push shows that the fall and its timer start from the call itself, not from the size
  // of the force.
  for (const Case& c : {Case{"push", {0, 2, -0.2f}, {-2.5f, 0, 0}}, Case{"zero push", {0, 0, 0}, {0, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    EnemyUc& enemy = MakeRagdoll({x += 4, 0, 40});
    Activate(enemy);
    auto& puppet = *enemy.GetComponent<PuppetControllerUc>();
    EXPECT_TRUE(enemy.GetComponent<Rigidbody>()->FreezeRotationX()) << "upright until hit";
    puppet.OnPuppet(c.force, c.torque, 1.5f);
    EXPECT_FALSE(enemy.GetComponent<Rigidbody>()->FreezeRotationX());
    Step(Frames(0.5f));
    puppet.OnPuppet(c.force, c.torque, 1.5f);
    int frames = 0;
    // The limit of 400 ends the loop for a puppet that never stands up, so the test fails on the
    // count instead of hanging.
    while (!puppet.StandingUp() && frames < 400) {
      Step();
      ++frames;
    }
    EXPECT_NEAR(frames, Frames(1.5f), 2) << "counted from the second hit";
    EXPECT_TRUE(enemy.GetComponent<Rigidbody>()->FreezeRotationX());
  }
}

TEST_F(PuppetAndReactorTest, AVolleyOfHitsInOneFrameKnocksBackOnceAndTheNextFrameAgain) {
  // One enemy takes a single hit, its twin a volley of eight in the same frame.
  EnemyUc& single = MakeRagdoll({28, 0, 40});
  EnemyUc& volleyed = MakeRagdoll({34, 0, 40});
  Activate(single);
  Activate(volleyed);
  const Vec3 push{0, 2, -0.2f};
  single.GetComponent<PuppetControllerUc>()->OnPuppet(push, {0, 0, 0}, 1.5f);
  // No Step runs between the calls, so all eight hits fall in one frame.
  for (int pellet = 0; pellet < 8; ++pellet) volleyed.GetComponent<PuppetControllerUc>()->OnPuppet(push, {0, 0, 0}, 1.5f);
  Step();
  const Vec3 once = single.GetComponent<Rigidbody>()->Velocity();
  // Without this check two enemies that never moved would also have equal velocities and pass the
  // comparison below.
  ASSERT_GT(glm::length(once), 0.5f);
  EXPECT_NEAR(glm::distance(volleyed.GetComponent<Rigidbody>()->Velocity(), once), 0, 1e-3f)
      << "the rest of the volley adds nothing";
  // Only one twin is hit again. Both had the same velocity before, so the gap measured after the
  // step comes from this push.
  single.GetComponent<PuppetControllerUc>()->OnPuppet(push, {0, 0, 0}, 1.5f);
  Step();
  EXPECT_GT(glm::distance(single.GetComponent<Rigidbody>()->Velocity(), volleyed.GetComponent<Rigidbody>()->Velocity()), 0.5f)
      << "a hit in a later frame pushes again";
}

TEST_F(PuppetAndReactorTest, HeldFireJugglesAnEnemyWithoutSendingItOutOfReach) {
  EnemyUc& enemy = MakeRagdoll({40, 0, 40});
  Activate(enemy);
  auto& puppet = *enemy.GetComponent<PuppetControllerUc>();
  const Vec3 start = enemy.GetTransform().Position();
  // A queue gun's hits, five a second for four seconds, each lifting it and pushing it back.
  for (int hit = 0; hit < 20; ++hit) {
    // Hits come every 0.2 s with a wait of 1.5 s, so the stand-up keeps being put off and the
    // enemy stays loose for the whole run.
    puppet.OnPuppet({0, 4, -2}, {-2.5f, 0, 0}, 1.5f);
    Step(Frames(0.2f));
    const Vec3 v = enemy.GetComponent<Rigidbody>()->Velocity();
    // Height is left out because each hit lifts the enemy on purpose; only the sideways speed is
    // capped, at 0.75.
    ASSERT_LE(glm::length(Vec2(v.x, v.z)), 0.75f + 1e-3f) << "hit " << hit;
  }
  const Vec3 end = enemy.GetTransform().Position();
  // Speed is sampled only once per hit, so the distance covers the frames between. The cap allows
  // 0.75 x 4 s = 3, and 3.5 leaves some slack.
  EXPECT_LT(glm::length(Vec2(end.x - start.x, end.z - start.z)), 3.5f) << "at most the capped drift for four seconds";
}

TEST_F(PuppetAndReactorTest, StandUpReturnsTheRootUprightToItsStartHeight) {
  EnemyUc& enemy = MakeRagdoll({20, 0, 40});
  Activate(enemy);
  auto& puppet = *enemy.GetComponent<PuppetControllerUc>();
  // The root is sunk and tilted only after Activate, when the start pose has already been taken,
  // so the stand-up has something to undo.
  enemy.GetTransform().SetPosition({20, -0.5f, 40});
  enemy.GetTransform().SetRotation(math::Euler(30, 0, 0));
  // With no force, nothing but the stand-up is asked to move the root. The wait of 0.1 s leaves
  // about 0.9 s of the stepped second for the return.
  puppet.OnPuppet({0, 0, 0}, {0, 0, 0}, 0.1f);
  Step(Frames(1.0f));
  EXPECT_NEAR(enemy.GetTransform().Position().y, 0, 0.02f);
  EXPECT_LT(math::Angle(enemy.GetTransform().Rotation(), puppet.StartRotation()), 0.1f);
}

TEST_F(PuppetAndReactorTest, CrawlingOrFallingEnemiesGetTheirTriggerButNoKnockBack) {
  struct Case {
    const char* state;
    bool knockBack;
  };
  float x = 0;
  for (Case c : {Case{"Walk", true}, Case{"Crawl", false}, Case{"Falling", false}}) {
    SCOPED_TRACE(c.state);
    AnalyticsManager::Instance()._ragdollState = RagdollState::Yes;
    EnemyUc& enemy = MakeRagdoll({x += 4, 0, 40});
    BodyColliderUc& legs = AddPart(enemy.GetTransform(), "Legs", 3, 50, {0, 0.5f, 0});
    legs.animationType = Anim::LegsKick;
    Activate(enemy);
    ASSERT_TRUE(enemy.IsPuppet());
    enemy.GetAnimator()->Play(c.state);
    // 30 damage against three layers of 50 hurts the legs without using up even one layer.
    legs.Destroy(30, Damage::Default);
    // The animator may already have used the trigger to enter the state, so either sign counts.
    EXPECT_TRUE(enemy.GetAnimator()->IsTriggerSet(BodyColliderUc::LegsKickKey) ||
                enemy.GetAnimator()->IsInState("LegsKick"));
    // The stand-up routine runs only after a knock-back, so it serves here as the sign of one.
    EXPECT_EQ(enemy.GetComponent<PuppetControllerUc>()->IsRoutineRunning(PuppetControllerUc::OffPuppetRoutine),
              c.knockBack);
  }
}

TEST_F(PuppetAndReactorTest, JamStateStiffensThePuppetAndNoRagdollMakesItKinematic) {
  AnalyticsManager::Instance()._jamState = JamState::Yes;
  EnemyUc& stiff = MakeRagdoll({20, 0, 40});
  Activate(stiff);
  EXPECT_EQ(stiff.puppet->muscleSpring, 15);
  EXPECT_EQ(stiff.puppet->muscleDamper, 0);
  // The jam state stays on for the second enemy, so the kinematic mode must hold with both
  // settings made.
  AnalyticsManager::Instance()._ragdollState = RagdollState::No;
  EnemyUc& plain = MakeRagdoll({24, 0, 40});
  Activate(plain);
  EXPECT_FALSE(plain.IsPuppet());
  EXPECT_EQ(plain.puppet->Mode(), PuppetMode::Kinematic);
}

// Build may run several times in one test. It repoints the fields but leaves the earlier enemy in
// the scene, so each call needs its own x.
class CustomReactorTest : public PuppetAndReactorTest {
 protected:
  // Only smart is cleared here; chest is set just for queuePart, so read it in that mode alone.
  void Build(Anim type, bool queuePart, float x) {
    smart = nullptr;
    enemy = &MakeEnemy({x, 0, 40});
    enemy->stayPut = true;
    part = &AddPart(enemy->GetTransform(), "Head", 2, 50, {0, 1.7f, 0});
    part->animationType = type;
    if (queuePart) {
      smart = &AddSmartPart(*part);
      chest = &AddSmartPart(AddPart(enemy->GetTransform(), "Chest", 2, 50, {0, 1.2f, 0}));
    }
    SceneObject& core = engine->CreateObject("Core", &part->GetTransform());
    // The box starts switched off so that a test can see arming switch it on.
    core.AddComponent<BoxCollider>(Vec3(0), Vec3(0.1f)).SetEnabled(false);
    reactor = &core.AddComponent<CustomReactorUc>();
    reactor->bodyCollider = part->Object().GetRef();
    // Switched before its first frame, as spawning does.
    if (queuePart) enemy->SetGunTypeMode(true);
    Activate(*enemy);
    // Drops what start-up logged, so sound counts cover only the test's own actions.
    log.Clear();
  }
  EnemyUc* enemy = nullptr;
  BodyColliderUc* part = nullptr;
  SmartBodyColliderUc* smart = nullptr;  // the head's queue-fire model
  SmartBodyColliderUc* chest = nullptr;  // another queue-fire part, broken only by the death
  CustomReactorUc* reactor = nullptr;
};

TEST_F(CustomReactorTest, ArmsItselfAsThePartsReactor) {
  Build(Anim::HeadKick, false, 20);
  EXPECT_TRUE(reactor->Armed());
  EXPECT_EQ(reactor->Object().Tag(), "Reactor");
  EXPECT_EQ(part->reactor.Get(), &reactor->Object());
  EXPECT_TRUE(reactor->GetComponent<BoxCollider>()->Enabled());
}

TEST_F(CustomReactorTest, DestroysThePartInEachMode) {
  struct Case {
    const char* name;
    bool queuePart, integrated, fullDestroy;
    int headshots;     // the reactor's banner, plus the part's own in ordinary mode
    bool partRemoved;  // the layered part lost everything
    bool enemyDead;
    int booms;
    bool chestBroken;  // the death breaks every queue-fire part, not only the reactor's
  };
  // Integrated mode spares the part and makes no boom. Full destroy adds the enemy's death, and
  // through it the broken chest.
  const std::vector<Case> cases = {
      {"ordinary", false, false, false, 2, true, false, 1, false},
      {"integrated", false, true, false, 1, false, false, 0, false},
      {"queue fire", true, false, false, 1, false, false, 1, false},
      {"queue fire, full destroy", true, false, true, 1, false, true, 1, true},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(Anim::HeadKick, c.queuePart, x += 5);
    reactor->integrated = c.integrated;
    reactor->fullDestroy = c.fullDestroy;
    // The reactor removes its own object, so a Ref is needed to ask later whether it is gone.
    Ref<SceneObject> core = reactor->Object().GetRef();
    BannerEvents banner;
    // Earlier cases may have left booms in the scene, so only the difference counts.
    int boomsBefore = CountObjects("Boom");

    EXPECT_EQ(core->SendMessage("Destroy"), 1) << "the shot resolution calls it by name";
    EXPECT_EQ(banner.Headshots(), c.headshots);
    EXPECT_EQ(banner.PerfectShots(), 0);
    EXPECT_GE(log.Count("SOUND MANAGER: Play Kill"), 1);
    EXPECT_EQ(part->Removed(), c.partRemoved);
    if (c.queuePart) {
      EXPECT_FALSE(part->Enabled()) << "with a queue gun the layered part stays off";
    } else if (!c.partRemoved) {
      // Two layers of 50 make the full 100.
      EXPECT_EQ(part->Health(), 100) << "the part keeps its health";
    }
    EXPECT_EQ(enemy->GetDead(), c.enemyDead);
    if (c.queuePart) {
      EXPECT_TRUE(smart->Parts().empty()) << "the reactor breaks its queue-fire part";
      EXPECT_TRUE(smart->mainRenders.empty());
      EXPECT_EQ(chest->Parts().empty(), c.chestBroken);
    }
    EXPECT_EQ(CountObjects("Boom") - boomsBefore, c.booms);
    Step();
    EXPECT_FALSE(core.IsAlive()) << "the reactor removes itself";
    // The slow motion must still hold here and be over Frames(0.4f) later. Waiting for its end
    // also gives the next case normal time.
    Step(Frames(0.3f));
    EXPECT_FLOAT_EQ(Time::Get().timeScale, 0.4f);
    Step(Frames(0.4f));
    EXPECT_FLOAT_EQ(Time::Get().timeScale, 1.0f);
  }
}

TEST_F(CustomReactorTest, WithoutABodyPartTheReactorDoesNotArm) {
  SceneObject& core = engine->CreateObject("Core");
  // Kept inactive until bodyCollider is set, so the component does not start before it has its
  // target.
  core.SetActive(false);
  auto& lonely = core.AddComponent<CustomReactorUc>();
  // The target exists but carries no body part, which is a different case from an empty reference.
  lonely.bodyCollider = engine->CreateObject("NotAPart").GetRef();
  core.SetActive(true);
  Step();
  EXPECT_FALSE(lonely.Armed());
  EXPECT_TRUE(log.Contains("has no BodyColliderUc"));
}

}  // namespace
}  // namespace shardshot
