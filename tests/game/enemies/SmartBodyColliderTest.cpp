// The queue-fire body parts: a shot breaks the one piece the aim ray meets first on the drawn
// meshes, a blast 20 to 39 pieces in list order, a weak point or the death every piece; released
// pieces become loose debris; and none of it touches the enemy's hit counting.
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "game/economy/FragmentCounter.h"
#include "game/enemies/CustomReactorUc.h"
#include "game/enemies/PartColliderUc.h"
#include "game/props/AreaDestroyerUc.h"
#include "game/services/PlayStats.h"
#include "tests/game/enemies/EnemyTestBed.h"

namespace shardshot {
namespace {

using Anim = BodyColliderUc::AnimationType;
using Damage = BodyColliderUc::DamageAnimationType;

// Builds parts whose piece positions are known, so a test can say which piece a ray must meet
// first. Settings go between PartInARow and ActivateQueueFire; Parts() is read only after the
// activation, when the pieces have their logic.
class SmartBodyColliderTest : public EnemyTestBed {
 protected:
  // A queue-fire part at the enemy's height 1 whose breakable pieces stand in a row along +z,
  // 0.3 apart, the first at z - 1; its core piece sits above the row, out of the shots' way.
  SmartBodyColliderUc& PartInARow(EnemyUc& enemy, int pieces, Anim type = Anim::BodyKick) {
    SceneObject& part = engine->CreateObject("Chest", &enemy.GetTransform());
    part.GetTransform().SetLocalPosition({0, 1, 0});
    part.AddComponent<CapsuleCollider>();
    auto addPiece = [&](Transform& layer, const Vec3& at) {
      SceneObject& piece = engine->CreateObject("Piece", &layer);
      piece.GetTransform().SetLocalPosition(at);
      // A unit cube scaled to 0.2 and set every 0.3 leaves gaps of 0.1, so neighbours never touch
      // and the ray meets them in a clear order.
      piece.GetTransform().SetLocalScale(Vec3(0.2f));
      piece.AddComponent<SkinnedMeshRenderer>().SetSharedMesh(Primitives::Cube());
    };
    SceneObject& outer = engine->CreateObject("Layer_1", &part.GetTransform());
    // Piece 0 stands at z -1, piece 1 at -0.7 and piece 3 at -0.1, so list order is also the order
    // along the ray.
    for (int i = 0; i < pieces; ++i) addPiece(outer.GetTransform(), {0, 0, -1 + 0.3f * i});
    SceneObject& core = engine->CreateObject("Layer_0", &part.GetTransform());
    // The core spans 0.5 to 0.7 above the part's centre, while the test ray passes through the
    // centre line.
    addPiece(core.GetTransform(), {0, 0.6f, 0});
    BodyColliderUc& layered = part.AddComponent<BodyColliderUc>();
    layered.layerHealth = 50;
    layered.animationType = type;
    return AddSmartPart(layered);
  }

  // Switches the enemy to the queue-fire model before it first runs, as spawning does.
  void ActivateQueueFire(EnemyUc& enemy) {
    enemy.SetGunTypeMode(true);
    Activate(enemy);
  }

  // Starts 10 in front of the enemy at the part's height. For an enemy at z 40 it starts at z 30
  // and meets the near face of piece 0 at 38.9.
  static Ray RayAlongZ(const Vec3& enemyPosition) { return Ray{enemyPosition + Vec3(0, 1, -10), Vec3(0, 0, 1)}; }

  // Ask right after the hit, before stepping. A loose piece later loses its skinned renderer; the
  // Ref is then empty and the answer turns to false even though the piece was released.
  static bool Released(const Ref<SkinnedMeshRenderer>& piece) {
    return piece && piece->Object().Layer() == Layers::Debris;
  }
};

TEST_F(SmartBodyColliderTest, StartUpGivesEveryPieceItsLogicAndASwitchedOffHullAndBuildsNothingElse) {
  EnemyUc& enemy = MakeEnemy({30, 0, 40});
  SmartBodyColliderUc& smart = PartInARow(enemy, 6);
  Step(5);  // the level's own colliders settle into the world first
  const size_t collidersBefore = Physics::World().ColliderCount();
  ActivateQueueFire(enemy);
  Step(5);  // a few physics steps: whatever was added is in the world now
  ASSERT_TRUE(smart.Ready());
  EXPECT_EQ(smart.Object().Tag(), "Enemy");
  ASSERT_EQ(smart.Parts().size(), 6u);
  for (size_t i = 0; i < smart.Parts().size(); ++i) {
    const SmartBodyColliderUc::PartBody& piece = smart.Parts()[i];
    // The order matters because a blast takes pieces from the front of this list.
    EXPECT_EQ(piece.SkinnedMesh.Get(), smart.externalRenderers[i].Get()) << "in the authored order";
    ASSERT_TRUE(piece.Logic);
    EXPECT_EQ(piece.Logic->root.Get(), &smart.GetTransform());
    ASSERT_TRUE(piece.PieceCollider);
    EXPECT_FALSE(piece.PieceCollider->Enabled());
    EXPECT_EQ(piece.SkinnedMesh->Object().GetComponent<MeshHolder>()->GetMesh(), nullptr) << "baked only at release";
  }
  // If the six hulls were switched on, the count would rise by 7 instead of 1.
  EXPECT_EQ(Physics::World().ColliderCount(), collidersBefore + 1) << "the part's capsule, no piece's hull";
  // The layered part shares the object, and only one of the two damage models may be on at a time.
  EXPECT_FALSE(smart.GetComponent<BodyColliderUc>()->Enabled());
}

TEST_F(SmartBodyColliderTest, AShotBreaksTheFrontPieceAndTheNextShotAlongTheSameRayTheOneBehind) {
  Vec3 at{30, 0, 40};
  EnemyUc& enemy = MakeEnemy(at);
  SmartBodyColliderUc& smart = PartInARow(enemy, 4);
  ActivateQueueFire(enemy);
  // A copy, so row[i] keeps meaning the i-th piece whatever the part does to its own list.
  const std::vector<Ref<SkinnedMeshRenderer>> row = smart.externalRenderers;
  // Held by object, not by renderer, because the renderer is gone once the piece is loose and the
  // checks below still need the piece.
  Ref<SceneObject> front = row[0]->Object().GetRef();
  // Both counters are shared beyond this test, so only their growth is compared.
  const int fragments = FragmentCounter::GetFragments();
  const int released = PlayStats::Current().piecesReleased;

  smart.Shoot(RayAlongZ(at));
  EXPECT_TRUE(Released(row[0]));
  EXPECT_FALSE(Released(row[1]));
  EXPECT_EQ(smart.Parts().size(), 3u);
  Step();
  smart.Shoot(RayAlongZ(at));
  EXPECT_TRUE(Released(row[1])) << "the first piece no longer stands in the way";
  EXPECT_FALSE(Released(row[2]));
  EXPECT_EQ(smart.Parts().size(), 2u);
  EXPECT_EQ(FragmentCounter::GetFragments() - fragments, 2);
  EXPECT_EQ(PlayStats::Current().piecesReleased - released, 2);

  Step(3);
  // Loose: a debris box with its baked copy showing, out of the part and in the physics world.
  ASSERT_TRUE(front.IsAlive());
  SceneObject& piece = *front;
  EXPECT_EQ(piece.Layer(), Layers::Debris);
  EXPECT_EQ(piece.GetComponent<SkinnedMeshRenderer>(), nullptr);
  EXPECT_EQ(piece.GetComponent<PartColliderUc>(), nullptr);
  EXPECT_EQ(piece.GetComponent<MeshCollider>(), nullptr);
  ASSERT_NE(piece.GetComponent<MeshRenderer>(), nullptr);
  EXPECT_TRUE(piece.GetComponent<MeshRenderer>()->Enabled());
  EXPECT_NE(piece.GetComponent<MeshHolder>()->GetMesh(), nullptr);
  ASSERT_NE(piece.GetComponent<BoxCollider>(), nullptr);
  // The size is in the piece's own space, so its scale of 0.2 does not show in it.
  EXPECT_NEAR(piece.GetComponent<BoxCollider>()->Size().x, 1, 1e-4f) << "fitted to the unit cube of the piece";
  ASSERT_NE(piece.GetComponent<Rigidbody>(), nullptr);
  EXPECT_FALSE(piece.GetComponent<Rigidbody>()->IsKinematic());
  // Without a parent the piece no longer follows the enemy's movement or shares its removal.
  EXPECT_EQ(piece.GetTransform().Parent(), nullptr);
  // Thrown by 5 x (root - piece): the front piece, 1 in front of the part, flies back into it.
  EXPECT_GT(piece.GetComponent<Rigidbody>()->Velocity().z, 3);

  // Hit again, by a ray or a blast, a released piece is left alone.
  smart.Shoot(RayAlongZ(at));
  EXPECT_TRUE(Released(row[2])) << "the ray passes the debris and takes the next piece";
  EXPECT_EQ(FragmentCounter::GetFragments() - fragments, 3);
}

TEST_F(SmartBodyColliderTest, APieceIsReleasedOnlyOnce) {
  EnemyUc& enemy = MakeEnemy({30, 0, 40});
  SmartBodyColliderUc& smart = PartInARow(enemy, 2);
  ActivateQueueFire(enemy);
  // No Step may come before the last use of this reference, because a loose piece loses its
  // PartColliderUc.
  PartColliderUc& piece = *smart.Parts()[0].Logic;
  const int fragments = FragmentCounter::GetFragments();
  piece.DestroyPart(false);
  // The second call must find the piece already released and leave the fragment count alone.
  piece.DestroyPart(false);
  EXPECT_TRUE(piece.Released());
  EXPECT_EQ(FragmentCounter::GetFragments() - fragments, 1);
}

TEST_F(SmartBodyColliderTest, AShotThatMeetsNoPieceStillReportsThePartAndPushesIt) {
  Vec3 at{30, 0, 40};
  EnemyUc& enemy = MakeEnemy(at);
  SmartBodyColliderUc& smart = PartInARow(enemy, 3, Anim::LegsKick);
  // The body sits on the part itself and has no gravity, so its velocity shows the shot's push and
  // nothing else.
  Rigidbody& body = smart.Object().AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  ActivateQueueFire(enemy);
  // The listener is not removed here, so it shares ownership of the list instead of pointing at a
  // local that ends with the test.
  auto reported = std::make_shared<std::vector<AchievementEvents::ShootBodyPartType>>();
  GEventPool::AddListener<AchievementEvents::ShootTheBodyPartEvent>(
      [reported](const AchievementEvents::ShootTheBodyPartEvent& e) { reported->push_back(e.ShootBodyPartType); });

  // Shoot is called on the part directly, so the ray decides only which piece breaks; here it can
  // meet none.
  smart.Shoot(Ray{at + Vec3(0, 1, -10), Vec3(0, 0, -1)});  // away from the enemy
  EXPECT_EQ(smart.Parts().size(), 3u);
  // Comparing the whole list also proves that the shot was reported exactly once.
  EXPECT_EQ(*reported, std::vector{AchievementEvents::ShootBodyPartType::Leg});
  Step();
  EXPECT_LT(body.Velocity().z, -0.1f) << "the push along -z";
}

TEST_F(SmartBodyColliderTest, OnlyABodyShotOfALightEnemyKicksItBack) {
  struct Case {
    const char* name;
    Anim type;
    bool light, kicked;
  };
  // The second and third cases each change one condition of the first, the weight or the part
  // type, so both are shown to be needed.
  const std::vector<Case> cases = {
      {"light body", Anim::BodyKick, true, true},
      {"heavy body", Anim::BodyKick, false, false},
      {"light arm", Anim::LeftKick, true, false},
  };
  float x = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec3 at{x += 4, 0, 40};
    EnemyUc& enemy = MakeEnemy(at);
    // This body is on the enemy's root, because the kick moves the whole enemy and not just the
    // part.
    Rigidbody& root = enemy.Object().AddComponent<Rigidbody>();
    root.SetUseGravity(false);
    SmartBodyColliderUc& smart = PartInARow(enemy, 2, c.type);
    smart.lightEnemy = c.light;
    ActivateQueueFire(enemy);
    smart.Shoot(RayAlongZ(at));
    EXPECT_EQ(enemy.GetAnimator()->IsInState("BodyKick"), c.kicked);
    // Read with no Step after the shot: the kick must give the root its speed of 3 at once.
    EXPECT_NEAR(root.Velocity().z, c.kicked ? -3.0f : 0.0f, 1e-3f) << "backward along the part's facing";
  }
}

TEST_F(SmartBodyColliderTest, ABlastBreaksTwentyToThirtyNinePiecesFirstInListOrder) {
  struct Case {
    int pieces, minBroken, maxBroken;
  };
  float x = 20;
  // Ten pieces are fewer than the smallest blast, so all break and the count must stop at the end
  // of the list. Fifty exceed the largest, so at least 11 stay.
  for (Case c : {Case{10, 10, 10}, Case{50, 20, 39}}) {
    SCOPED_TRACE(c.pieces);
    EnemyUc& enemy = MakeEnemy({x += 6, 0, 40});
    // Of the two layers one is the core, so the breakable list holds exactly c.pieces entries.
    SmartBodyColliderUc& smart = AddSmartPart(AddPart(enemy.GetTransform(), "Chest", 2, 50, {0, 1, 0}, c.pieces));
    ActivateQueueFire(enemy);
    const std::vector<Ref<SkinnedMeshRenderer>> pieces = smart.externalRenderers;
    ASSERT_EQ(static_cast<int>(pieces.size()), c.pieces);

    smart.Destroy(30, Damage::Barrel);
    const int broken = c.pieces - static_cast<int>(smart.Parts().size());
    EXPECT_GE(broken, c.minBroken);
    EXPECT_LE(broken, c.maxBroken);
    // If 25 of 50 break, pieces 0 to 24 are released, and Parts()[0] must then be pieces[25].
    for (int i = 0; i < c.pieces; ++i) EXPECT_EQ(Released(pieces[i]), i < broken) << "piece " << i;
    for (size_t i = 0; i < smart.Parts().size(); ++i)
      EXPECT_EQ(smart.Parts()[i].SkinnedMesh.Get(), pieces[broken + i].Get()) << "the rest keep their order";
    EXPECT_TRUE(smart.mainRenders[0]) << "a blast leaves the core";
  }
}

TEST_F(SmartBodyColliderTest, TheBlastReachesTheDamageModelThatIsSwitchedOn) {
  for (bool queue : {true, false}) {
    SCOPED_TRACE(queue ? "queue gun" : "single-shot gun");
    Vec3 at{queue ? 26.0f : 34.0f, 0, 40};
    EnemyUc& enemy = MakeEnemy(at);
    // Three layers of four pieces, less the core layer, give 8 breakable pieces. That is under the
    // blast's minimum of 20, so a single blast takes them all.
    BodyColliderUc& layered = AddPart(enemy.GetTransform(), "Chest", 3, 200, {0, 1, 0}, 4);
    SmartBodyColliderUc& smart = AddSmartPart(layered);
    // Both models are built in either case; this switch alone decides which one is on when the
    // blast comes.
    enemy.SetGunTypeMode(queue);
    Activate(enemy);
    const int health = layered.Health();
    const std::vector<Ref<SkinnedMeshRenderer>> pieces = smart.externalRenderers;
    Step(2);

    AreaDestroyerUc::Blast(*engine, at + Vec3(0, 1, 0), 1.5f, 30, Damage::Barrel);
    int released = 0;
    for (const auto& piece : pieces) released += Released(piece) ? 1 : 0;
    if (queue) {
      EXPECT_EQ(released, 8) << "every breakable piece of the queue-fire part";
      EXPECT_EQ(layered.Health(), health) << "the switched-off layered part takes nothing";
    } else {
      EXPECT_EQ(released, 0) << "the switched-off queue-fire part takes nothing";
      // Exactly 30, so one blast counts once against the part although it has many pieces.
      EXPECT_EQ(health - layered.Health(), 30);
    }
  }
}

TEST_F(SmartBodyColliderTest, BreakingTheWholePartPlaysItsReactionAndAlwaysRestartsTheStandUp) {
  struct Case {
    Anim type;
    int trigger;  // 0: none of the three
  };
  const std::vector<Case> cases = {
      {Anim::LegsKick, SmartBodyColliderUc::CrawlKey},
      {Anim::LeftKick, SmartBodyColliderUc::LeftKickKey},
      {Anim::RightKick, SmartBodyColliderUc::RightKickKey},
      {Anim::None, 0},
      {Anim::HeadKick, 0},
  };
  float x = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumNames<Anim>::names[static_cast<int>(c.type)]);
    AnalyticsManager::Instance()._ragdollState = RagdollState::Yes;
    EnemyUc& enemy = MakeRagdoll({x += 4, 0, 40});
    SmartBodyColliderUc& smart = PartInARow(enemy, 3, c.type);
    ActivateQueueFire(enemy);
    ASSERT_TRUE(enemy.IsPuppet());
    // Taken before the break, which empties mainRenders and leaves no other way to reach the core.
    Ref<SkinnedMeshRenderer> core = smart.mainRenders[0];
    const std::vector<Ref<SkinnedMeshRenderer>> pieces = smart.externalRenderers;

    EXPECT_EQ(smart.ExplosionReactor(), &enemy);
    AnimController& animator = *enemy.GetAnimator();
    // Checked before any Step, since a running animator could use up a trigger. Where the case
    // says 0, all three must be unset.
    for (int trigger : {SmartBodyColliderUc::CrawlKey, SmartBodyColliderUc::LeftKickKey,
                        SmartBodyColliderUc::RightKickKey})
      EXPECT_EQ(animator.IsTriggerSet(trigger), trigger == c.trigger);
    // Expected for every type, including those that set no trigger, so the stand-up does not
    // depend on the reaction.
    EXPECT_TRUE(enemy.GetComponent<PuppetControllerUc>()->IsRoutineRunning(PuppetControllerUc::OffPuppetRoutine));
    for (const auto& piece : pieces) EXPECT_TRUE(Released(piece));
    EXPECT_TRUE(smart.Parts().empty());
    EXPECT_TRUE(smart.externalRenderers.empty());
    EXPECT_TRUE(smart.mainRenders.empty());
    // Removal takes effect during a step, so the Ref to the core is tested only afterwards.
    Step();
    EXPECT_FALSE(core) << "the core is removed, not thrown";

    // Emptied: later shots and blasts break nothing.
    const int fragments = FragmentCounter::GetFragments();
    // The ray is taken from the enemy's present position, since the ragdoll may have moved it
    // during the step.
    smart.Shoot(RayAlongZ(enemy.GetTransform().Position()));
    smart.Destroy(30, Damage::Barrel);
    EXPECT_EQ(FragmentCounter::GetFragments(), fragments);
  }
  EnemyUc& enemy = MakeEnemy({x + 4, 0, 40});
  SmartBodyColliderUc& smart = PartInARow(enemy, 1);
  ActivateQueueFire(enemy);
  // A value outside the known types must throw, unlike None, which is accepted and sets no
  // trigger.
  EXPECT_THROW(smart.PlayAnimation(static_cast<Anim>(6)), std::out_of_range);
}

TEST_F(SmartBodyColliderTest, AShotThroughAWeakPointsMeshSetsItOff) {
  Vec3 at{30, 0, 40};
  EnemyUc& enemy = MakeEnemy(at);
  SmartBodyColliderUc& smart = PartInARow(enemy, 3, Anim::HeadKick);
  SceneObject& weakPoint = engine->CreateObject("Core", &smart.GetTransform());
  // At z -2 it stands a full unit ahead of piece 0, so the ray meets it before the row.
  weakPoint.GetTransform().SetLocalPosition({0, 0, -2});  // in front of the row
  weakPoint.GetTransform().SetLocalScale(Vec3(0.1f));
  weakPoint.SetLayer(Layers::Enemy);
  weakPoint.AddComponent<MeshRenderer>(Primitives::Cube(), Material::Lit(Color(1, 0, 0, 1)));
  weakPoint.AddComponent<BoxCollider>().SetEnabled(false);
  // Bound before activation, because the reactor looks for its part when it starts and does not
  // arm without one.
  weakPoint.AddComponent<CustomReactorUc>().bodyCollider = smart.Object().GetRef();
  ActivateQueueFire(enemy);
  ASSERT_TRUE(weakPoint.GetComponent<CustomReactorUc>()->Armed());
  Ref<SceneObject> reactor = weakPoint.GetRef();
  BannerEvents banner;

  // The same ray would break only piece 0 if the weak point were not there, so an empty part shows
  // that the reactor did the work.
  smart.Shoot(RayAlongZ(at));
  EXPECT_EQ(banner.Headshots(), 1);
  EXPECT_TRUE(smart.Parts().empty()) << "the weak point breaks the whole part";
  Step();
  EXPECT_FALSE(reactor.IsAlive());
  EXPECT_FALSE(enemy.GetDead()) << "without fullDestroy the enemy lives on";
}

// Shipped enemies carry both damage models and weak points on their core pieces; a single-shot
// gun must meet only the layered model: no queue-fire part takes a blast and no weak point on a
// piece switches that piece's box on in the aim ray's way.
TEST_F(SmartBodyColliderTest, AnEnemyNeverSwitchedToQueueFireTakesItsHitsInLayersOnly) {
  Vec3 at{30, 0, 40};
  EnemyUc& enemy = MakeEnemy(at);
  SmartBodyColliderUc& smart = PartInARow(enemy, 3);
  BodyColliderUc& layered = *smart.GetComponent<BodyColliderUc>();
  // The layer name is the one PartInARow gives to the core.
  Transform* coreLayer = smart.GetTransform().Find("Layer_0");
  ASSERT_NE(coreLayer, nullptr);
  ASSERT_FALSE(coreLayer->Children().empty());
  SceneObject& core = coreLayer->Children().front()->Object();
  BoxCollider& coreBox = core.AddComponent<BoxCollider>();
  coreBox.SetEnabled(false);
  core.AddComponent<CustomReactorUc>().bodyCollider = smart.Object().GetRef();
  Activate(enemy);  // no SetGunTypeMode: the level's gun has not said
  ASSERT_TRUE(core.GetComponent<CustomReactorUc>()->Armed());
  EXPECT_FALSE(smart.Enabled());
  EXPECT_TRUE(layered.Enabled());
  EXPECT_FALSE(coreBox.Enabled()) << "the core piece's box stays off";
  std::vector<Ref<SkinnedMeshRenderer>> pieces = smart.externalRenderers;
  // The radius of 3 reaches the whole row, which ends 1 from the centre, so distance cannot be
  // what spares the pieces.
  AreaDestroyerUc::Blast(*engine, at + Vec3(0, 1, 0), 3, 30, Damage::Barrel);
  for (const auto& piece : pieces) EXPECT_FALSE(Released(piece)) << "no queue-fire piece breaks";
  EXPECT_LT(layered.Health(), layered.StartHealth()) << "the layered part took the blast";
}

TEST_F(SmartBodyColliderTest, TheDeathWithAQueueGunBreaksEveryQueueFirePart) {
  EnemyUc& enemy = MakeEnemy({30, 0, 40});
  SmartBodyColliderUc& chest = PartInARow(enemy, 3);
  SmartBodyColliderUc& legs = AddSmartPart(AddPart(enemy.GetTransform(), "Legs", 2, 50, {0, 0.4f, 0}, 3));
  ActivateQueueFire(enemy);
  // Both lists are copied before the death, which empties the parts and would leave nothing to
  // check.
  std::vector<Ref<SkinnedMeshRenderer>> pieces = chest.externalRenderers;
  pieces.insert(pieces.end(), legs.externalRenderers.begin(), legs.externalRenderers.end());
  // This is the enemy's own death, not a hit on a part; neither part is touched directly, yet both
  // must break.
  enemy.Destroy();
  for (const auto& piece : pieces) EXPECT_TRUE(Released(piece));
  EXPECT_TRUE(chest.Parts().empty());
  EXPECT_TRUE(legs.Parts().empty());
}

TEST_F(SmartBodyColliderTest, APartWithoutALayeredPartCannotStart) {
  EnemyUc& enemy = MakeEnemy({30, 0, 40});
  SceneObject& part = engine->CreateObject("Arm", &enemy.GetTransform());
  SceneObject& piece = engine->CreateObject("Piece", &part.GetTransform());
  SmartBodyColliderUc& smart = part.AddComponent<SmartBodyColliderUc>();
  // The piece is listed by hand so that the lack of a layered part is what stops the start, not an
  // empty list.
  smart.externalRenderers.push_back(MakeRef(&piece.AddComponent<SkinnedMeshRenderer>()));
  ActivateQueueFire(enemy);
  EXPECT_FALSE(smart.Ready());
  EXPECT_TRUE(smart.Parts().empty());
  // The message names the enemy and the part, so the wrongly built object can be found in a level.
  EXPECT_TRUE(log.Contains("TestEnemy/Arm: a SmartBodyColliderUc without a BodyColliderUc"));
  smart.Destroy(30, Damage::Barrel);  // and takes nothing
  // The start must give up before handing out any piece logic, or a half-built part would be left
  // behind.
  EXPECT_EQ(piece.GetComponent<PartColliderUc>(), nullptr);
}

}  // namespace
}  // namespace shardshot
