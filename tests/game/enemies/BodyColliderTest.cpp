/*
 * Hits body parts through Destroy and checks what follows: health, broken layers, removal, death
 * of the enemy, banners, sounds, explosions and slow motion. A test makes an enemy, adds parts,
 * sets their options, calls Activate and only then deals damage. Effects that take time, such as
 * freeing a component or restoring the time scale, are read after Step has run some frames. The
 * log and the engine's object list gather entries from the whole test, so some counts start from a
 * cleared log or a number taken beforehand.
 */
#include "engine/core/Engine.h"
#include "game/economy/Fragment.h"
#include "game/economy/FragmentCounter.h"
#include "game/screens/PerfectHit.h"
#include "tests/game/enemies/EnemyTestBed.h"

namespace shardshot {
namespace {

using Damage = BodyColliderUc::DamageAnimationType;
using Anim = BodyColliderUc::AnimationType;

class BodyColliderTest : public EnemyTestBed {
 protected:
  // Index 0 is the outermost layer and the first to break, so {true, false, false} means the coat
  // is off and two layers still hold.
  std::vector<bool> BrokenLayers(const BodyColliderUc& part) const {
    std::vector<bool> out;
    for (const auto& layer : part.ExtendedLayers()) out.push_back(layer._destroyed);
    return out;
  }
};

// Health starts as the sum of the layers, 3 x 50 = 150. Layers are listed from the outside in,
// Layer_2 first and the core Layer_0 last, and the later tests index them in that order.
TEST_F(BodyColliderTest, EveryLayersPiecesAreBakedHidden) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 3, 50);
  Activate(enemy);
  ASSERT_EQ(part.layers.size(), 3u);
  EXPECT_EQ(part.layers[0].name, "Layer_2");
  EXPECT_EQ(part.layers[2].name, "Layer_0");
  EXPECT_EQ(part.StartHealth(), 150);
  EXPECT_EQ(part.Object().Tag(), "Enemy");
  for (const auto& layer : part.ExtendedLayers()) {
    ASSERT_EQ(layer._extendedSkinnedMeshRenderers.size(), 2u);
    for (const auto& piece : layer._extendedSkinnedMeshRenderers) {
      EXPECT_TRUE(piece._rigidbody->IsKinematic());
      EXPECT_FALSE(piece._meshRenderer->Enabled());
      EXPECT_FALSE(piece._boxCollider->Enabled());
      EXPECT_NE(piece._transform->Object().GetComponent<MeshHolder>()->GetMesh(), nullptr);
    }
  }
}

// Three layers of 50, hits of 30: layer k breaks once health <= 150 - 50 (k + 1).
TEST_F(BodyColliderTest, LayerScheduleOfThirtyDamageHits) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 3, 50);
  Activate(enemy);
  struct Row {
    int health;
    std::vector<bool> broken;
  };
  // The limits are 100, 50 and 0: 120 breaks nothing, 90 is below 100 and takes layer 0, 60 is
  // still above 50, and 30 takes layer 1.
  const std::vector<Row> schedule = {
      {120, {false, false, false}},
      {90, {true, false, false}},
      {60, {true, false, false}},
      {30, {true, true, false}},
  };
  for (size_t hit = 0; hit < schedule.size(); ++hit) {
    part.Destroy(30, Damage::Default);
    EXPECT_EQ(part.Health(), schedule[hit].health) << "hit " << hit + 1;
    EXPECT_EQ(BrokenLayers(part), schedule[hit].broken) << "hit " << hit + 1;
    EXPECT_FALSE(part.Removed());
  }
  const auto& outer = part.ExtendedLayers()[0]._extendedSkinnedMeshRenderers[0];
  EXPECT_FALSE(outer._rigidbody->IsKinematic());
  EXPECT_EQ(outer._transform->Parent(), nullptr);
  EXPECT_TRUE(outer._meshRenderer->Enabled());
  EXPECT_FALSE(outer._skinnedMeshRenderer->Enabled());

  // The fifth hit takes the health from 30 to 0, which breaks the core and removes the part in the
  // same call. Losing a part doesn't by itself kill the enemy.
  part.Destroy(30, Damage::Default);
  EXPECT_TRUE(part.Removed());
  EXPECT_EQ(BrokenLayers(part), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(part.Object().Tag(), "Untagged");
  EXPECT_FALSE(enemy.GetDead());
  // The step frees the part itself: look at its object through a reference taken before.
  Ref<SceneObject> object = part.Object().GetRef();
  Step();
  ASSERT_TRUE(object.IsAlive()) << "the bone stays; only its collider goes";
  EXPECT_EQ(object->GetComponent<BodyColliderUc>(), nullptr);
  EXPECT_EQ(object->GetComponent<CapsuleCollider>(), nullptr);
}

// A part goes at health 0 or less: 60 + 40 uses up 2 x 50 exactly, while 99 leaves 1 and the part
// stays. Health isn't clamped, so 80 against 50 ends at -30.
TEST_F(BodyColliderTest, ExactRemainingHealthDestroysThePart) {
  struct Case {
    int layers, layerHealth;
    std::vector<int> hits;
    bool removed;
    int health;
  };
  const std::vector<Case> cases = {
      {1, 50, {50}, true, 0},
      {2, 50, {60, 40}, true, 0},
      {2, 50, {99}, false, 1},
      {1, 50, {80}, true, -30},
  };
  float x = 0;
  for (const Case& c : cases) {
    EnemyUc& enemy = MakeEnemy({x += 3, 0, 40});
    BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", c.layers, c.layerHealth);
    Activate(enemy);
    for (int hit : c.hits) part.Destroy(hit, Damage::Default);
    EXPECT_EQ(part.Removed(), c.removed) << c.layers << "x" << c.layerHealth;
    EXPECT_EQ(part.Health(), c.health);
  }
}

// The first hit of 100 uses up both layers' health. A mortal part is removed with its core; an
// immortal one loses the outer layer, keeps the core and counts one destruction. After that a hit
// of 30 counts as another destruction although it is less than a layer's 50, and the third kills
// the enemy.
TEST_F(BodyColliderTest, ImmortalPartsKeepTheirCoreAndTheThirdDestructionKills) {
  struct Case {
    const char* name;
    BodyColliderUc::ImmortalityType immortality;
    bool bindPart;  // a live bindBodyCollider
    bool immortal;  // expected to survive its destruction
  };
  const std::vector<Case> cases = {
      {"None", BodyColliderUc::ImmortalityType::None, false, false},
      {"Full", BodyColliderUc::ImmortalityType::Full, false, true},
      {"Dependent with its bind part", BodyColliderUc::ImmortalityType::Dependent, true, true},
      {"Dependent alone", BodyColliderUc::ImmortalityType::Dependent, false, false},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyUc& enemy = MakeEnemy({x += 3, 0, 40});
    BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 2, 50);
    part.immortality = c.immortality;
    if (c.bindPart) part.bindBodyCollider = MakeRef(&AddPart(enemy.GetTransform(), "Head", 1, 50, {0, 2, 0}));
    Activate(enemy);

    part.Destroy(100, Damage::Default);
    EXPECT_EQ(part.Removed(), !c.immortal);
    EXPECT_EQ(BrokenLayers(part), (std::vector<bool>{true, !c.immortal}));
    EXPECT_EQ(part.DamagedCount(), 1);
    if (!c.immortal) continue;
    part.Destroy(30, Damage::Default);
    EXPECT_EQ(part.DamagedCount(), 2);
    EXPECT_FALSE(enemy.GetDead());
    EXPECT_FALSE(part.ExtendedLayers()[1]._destroyed);
    // Cleared so that the entry looked for below can come only from the third hit.
    log.Clear();
    part.Destroy(30, Damage::Default);
    EXPECT_TRUE(enemy.GetDead());
    EXPECT_TRUE(log.Contains("Destroy"));
  }
}

// The bind part is looked at again when the chest is next destroyed, not settled once at
// activation. The enemy lives because this is the chest's second destruction, not its third.
TEST_F(BodyColliderTest, DependentPartBecomesMortalOnceItsBindPartIsGone) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 2, 50);
  BodyColliderUc& head = AddPart(enemy.GetTransform(), "Head", 1, 50, {0, 2, 0});
  part.immortality = BodyColliderUc::ImmortalityType::Dependent;
  part.bindBodyCollider = MakeRef(&head);
  Activate(enemy);
  part.Destroy(100, Damage::Default);
  EXPECT_FALSE(part.Removed());
  head.Destroy(50, Damage::Default);
  Step();  // the head's component is gone now
  part.Destroy(30, Damage::Default);
  EXPECT_TRUE(part.Removed());
  EXPECT_FALSE(enemy.GetDead());
}

// The scene shared by the reactor tests. Build may run again within a test: the members then point
// at the new objects, and the old enemies stay in the scene.
class ReactorTest : public BodyColliderTest {
 protected:
  // An enemy whose chest has a reactor, and a second enemy with one part inside the wave and
  // one outside it.
  void Build(Anim animationType, float x = 20) {
    enemy = &MakeEnemy({x, 0, 40});
    enemy->stayPut = true;
    chest = &AddPart(enemy->GetTransform(), "Chest", 2, 50);
    chest->animationType = animationType;
    chest->waveRadius = 3;
    chest->delay = 0.1f;
    chest->slowMotionForce = 0.3f;
    SceneObject& core = engine->CreateObject("Reactor", &chest->GetTransform());
    core.GetTransform().SetLocalPosition({0, 0.2f, 0});
    chest->reactor = core.GetRef();
    Activate(*enemy);
    // Kept as a value because the hit destroys the reactor, and the explosion's place is compared
    // with it afterwards.
    reactorPosition = core.GetTransform().Position();

    // The neighbour stands 2 from the enemy along z, within the wave radius of 3, and its far part
    // is 6 further on, at 8. Both parts belong to one enemy, so the wave has to choose by part and
    // not by enemy.
    EnemyUc& neighbour = MakeEnemy({x, 0, 42});
    neighbour.stayPut = true;
    near = &AddPart(neighbour.GetTransform(), "Near", 2, 50, {0, 1, 0});
    far = &AddPart(neighbour.GetTransform(), "Far", 2, 50, {0, 1, 6});
    Activate(neighbour);
    // Physics needs the positions just set before the wave looks for parts around the reactor.
    Physics::SyncTransforms();
    log.Clear();
  }
  int Booms() const { return CountObjects("Boom"); }

  EnemyUc* enemy = nullptr;
  BodyColliderUc* chest = nullptr;
  BodyColliderUc* near = nullptr;
  BodyColliderUc* far = nullptr;
  Vec3 reactorPosition{0};
};

// The animation type picks the banner, HeadKick for a headshot and LeftKick for a perfect shot;
// the rest of the sequence is the same for both. The wave costs the near part 30 of its 100.
TEST_F(ReactorTest, GunHitRunsTheWholeReactorSequence) {
  struct Case {
    Anim type;
    const char* banner;
    int headshots, perfectShots;
  };
  float x = 0;
  for (const Case& c : {Case{Anim::HeadKick, "HEADSHOT!", 1, 0}, Case{Anim::LeftKick, "PERFECT SHOT!", 0, 1}}) {
    SCOPED_TRACE(c.banner);
    // A step of 10 along x keeps the first pass's enemies outside the second wave. Its explosion
    // may still be in the scene, hence the count taken before the hit.
    Build(c.type, x += 10);
    BannerEvents banner;
    int boomsBefore = Booms();
    chest->Destroy(100, Damage::Default);

    EXPECT_EQ(banner.Headshots(), c.headshots);
    EXPECT_EQ(banner.PerfectShots(), c.perfectShots);
    EXPECT_EQ(log.Count("SOUND MANAGER: Play Kill"), 1);
    EXPECT_EQ(Booms(), boomsBefore + 1);
    bool boomAtReactor = false;
    for (SceneObject* o : engine->Objects())
      if (o->Name() == "Boom" && glm::distance(o->GetTransform().Position(), reactorPosition) < 1e-4f) boomAtReactor = true;
    EXPECT_TRUE(boomAtReactor);
    EXPECT_EQ(near->Health(), 70) << "inside the wave";
    EXPECT_EQ(far->Health(), 100) << "outside the wave";
    EXPECT_FALSE(chest->reactor);
    EXPECT_FALSE(enemy->GetDead()) << "no Achilles' heel";

    // Slow motion: 0.3 from 0.1 s to 0.5 s of real time, then back to 1.
    Step(Frames(0.25f));
    EXPECT_FLOAT_EQ(Time::Get().timeScale, 0.3f);
    Step(Frames(0.35f));
    EXPECT_FLOAT_EQ(Time::Get().timeScale, 1.0f);
  }
}

TEST_F(ReactorTest, ReactorDamageShowsTheBannerButNoExplosionWaveOrKillSound) {
  Build(Anim::HeadKick);
  BannerEvents banner;
  int boomsBefore = Booms();
  chest->Destroy(100, Damage::Reactor);
  EXPECT_EQ(banner.Headshots(), 1);
  EXPECT_EQ(PerfectHit::Instance().hitText.Get(), nullptr);  // the test HUD has no banner label
  EXPECT_FALSE(chest->reactor) << "the reactor is destroyed";
  EXPECT_EQ(Booms(), boomsBefore);
  EXPECT_EQ(near->Health(), 100);
  EXPECT_EQ(log.Count("SOUND MANAGER: Play Kill"), 0);
  EXPECT_EQ(log.Count("SOUND MANAGER: Play Rocks"), 0);
}

TEST_F(ReactorTest, AchillesHeelKillsTheEnemyOnce) {
  Build(Anim::BodyKick);
  chest->achillesHeel = true;
  int deaths = 0;
  // ReceiveDamage is also raised with a null transform, for high damage, so only a call with the
  // enemy's own transform counts as a death.
  enemy->ReceiveDamage.AddListener([&](Transform* t) { deaths += t == &enemy->GetTransform(); });
  chest->Destroy(100, Damage::Default);
  EXPECT_TRUE(enemy->GetDead());
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(chest->achillesHeel);
}

// Reporting starts at exactly 10000; 9999 is silent although it far exceeds the part's 100. The
// listener reads the health during the call, so a recorded 100 proves that the report comes before
// the subtraction.
TEST_F(BodyColliderTest, HighDamageIsReportedBeforeItIsApplied) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 2, 50);
  part.reportHighDamage = true;
  Activate(enemy);
  std::vector<std::pair<Transform*, int>> reports;
  enemy.ReceiveDamage.AddListener([&](Transform* t) { reports.emplace_back(t, part.Health()); });
  part.Destroy(9999, Damage::Barrel);
  EXPECT_TRUE(reports.empty()) << "below the threshold";
  EnemyUc& other = MakeEnemy({24, 0, 40});
  BodyColliderUc& big = AddPart(other.GetTransform(), "Chest", 2, 50);
  big.reportHighDamage = true;
  Activate(other);
  other.ReceiveDamage.AddListener([&](Transform* t) { reports.emplace_back(t, big.Health()); });
  big.Destroy(10000, Damage::Barrel);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, nullptr);
  EXPECT_EQ(reports[0].second, 100) << "reported while the part still had its health";
  EXPECT_TRUE(big.Removed());
}

TEST_F(BodyColliderTest, UnknownDamageTypeIsOutOfRange) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 1, 50);
  Activate(enemy);
  // The type is checked before the damage is taken, so the call throws with the health still at
  // 50.
  EXPECT_THROW(part.Destroy(30, static_cast<Damage>(3)), std::out_of_range);
  EXPECT_EQ(part.Health(), 50);
}

TEST_F(BodyColliderTest, LightBodyShotShowsPerfectShotWithShortSlowMotion) {
  EnemyUc& enemy = MakeEnemy({20, 0, 40});
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 3, 50);
  part.lightEnemy = true;
  part.animationType = Anim::BodyKick;
  Activate(enemy);
  BannerEvents banner;
  // 30 off 150 leaves 120, too much for a layer to break, so with lightEnemy set the banner comes
  // from the hit alone.
  part.Destroy(30, Damage::Default);
  EXPECT_EQ(banner.PerfectShots(), 1);
  EXPECT_EQ(log.Count("SOUND MANAGER: Play Rocks"), 1);
  Step(Frames(0.4f));
  EXPECT_FLOAT_EQ(Time::Get().timeScale, 0.4f);
  Step(Frames(0.3f));
  EXPECT_FLOAT_EQ(Time::Get().timeScale, 1.0f);
}

// With a finale to follow, every piece a broken layer lets go becomes a sword fragment, counted a
// second of game time later; without one, loose pieces are only debris.
TEST_F(BodyColliderTest, LoosePiecesBecomeFragmentsOnlyWhileTheEndGameSwitchIsOn) {
  for (EndGameState state : {EndGameState::Yes, EndGameState::No}) {
    SCOPED_TRACE(state == EndGameState::Yes ? "switch on" : "switch off");
    AnalyticsManager::Instance()._endGameState = state;
    FragmentCounter::ClearFragments();
    EnemyUc& enemy = MakeEnemy({20, 0, 40});
    BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 3, 50);
    Activate(enemy);
    part.Destroy(60, Damage::Default);  // the outer layer breaks: two pieces
    const auto& pieces = part.ExtendedLayers()[0]._extendedSkinnedMeshRenderers;
    ASSERT_EQ(pieces.size(), 2u);
    const int expected = state == EndGameState::Yes ? 2 : 0;
    int carried = 0;
    for (const auto& piece : pieces) carried += piece._transform->Object().GetComponent<Fragment>() != nullptr;
    EXPECT_EQ(carried, expected);
    // With HIDE_TIME at one second this runs 54 frames, 6 short of it, and the next 12 reach 66.
    // The margin on both sides keeps the test from hanging on the exact frame.
    Step(static_cast<int>(Fragment::HIDE_TIME * 60) - 6);
    EXPECT_EQ(FragmentCounter::GetFragments(), 0) << "a piece counts only once it has been loose a second";
    Step(12);
    EXPECT_EQ(FragmentCounter::GetFragments(), expected);
  }
  // The switch and the counter outlive the test, so both are reset for the tests that follow.
  AnalyticsManager::Instance()._endGameState = EndGameState::No;
  FragmentCounter::ClearFragments();
}

}  // namespace
}  // namespace shardshot
