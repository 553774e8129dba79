// The enemy system: the pool, group spawning, kill accounting for the rig and the hostages, the
// golden offer, freezing and thawing, and the gun's fire mode. The level is booted for its
// engine, HUD and player; each test then runs its own enemy system over groups made here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/ecs/SystemGroup.h"
#include "game/enemies/CreateEnemySystem.h"
#include "game/enemies/HostageUc.h"
#include "game/services/PlayStats.h"
#include "game/enemies/EnemyUc.h"
#include "game/level/EcsComponents.h"
#include "game/startup/EcsStartup.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/screens/EmitterUc.h"
#include "tests/game/fixture/LevelFixture.h"

using namespace shardshot;

namespace {

using Type = EnemyListData::EnemyType;

// One enemy of a group made for a test.
struct Spawn {
  Type type = Type::Blue;  // Blue: "Walker", Golden: "GoldenWalker" (both with an EnemyUc); Fly: bare
  // A bonus enemy makes its whole group wait for the golden offer: the group comes to life only
  // once the offer has been accepted, and is skipped when it was declined.
  bool bonus = false;
};
using Groups = std::vector<std::vector<Spawn>>;

// Each Boot appends a Run, and the helpers below read only the newest one through runs.back(), so
// a test that boots in a loop looks at a fresh world in every pass. The level's emitter and player
// and the catalogue are shared by the runs, while the world, the enemy data and the system are
// not.
class EnemySpawning : public LevelFixture {
 protected:
  void SetUp() override {
    StartLevel();
    // The last number is the type's height: a Fly is placed 0.5 above where the others stand. The
    // list is filled before any Boot, since the system reads it through the injected pointer while
    // it builds its pool.
    catalogue.enemyList = {{"Walker", {"enemies/Walker"}, Type::Blue, 0},
                           {"Golden", {"enemies/GoldenWalker"}, Type::Golden, 0},
                           {"Fly", {"enemies/Fly"}, Type::Fly, 0.5f}};
    // Counts the kills that reach the hostages, whichever run sent them. Boot sets the count back
    // to zero, so a test reads only the kills since its last Boot.
    GEventPool::AddListener<HostageEvents::KillEnemyEvent>(Emitter(), [this](const auto&) { ++hostageKills; });
  }
  void TearDown() override {
    // The groups are destroyed while their worlds and enemy data still exist; the runs themselves
    // go later, with the fixture.
    for (auto& run : runs) run->group->Destroy();
  }

  EmitterUc& Emitter() const { return *Startup().emitterUc; }
  SceneObject& Player() const { return *Startup().playerObject; }

  // A fresh world and enemy system over these groups, set side by side 15 units ahead of the
  // player. Earlier ones stay, idle, until the test ends: their listeners still point at them.
  void Boot(const Groups& groups) {
    // The Run lives on the heap because the group keeps pointers to its world and its enemy data.
    // When the runs vector grows, only the owning pointers move and those addresses stay valid.
    auto run = std::make_unique<Run>();
    // Group g stands at z = 15 + g and its enemy i at x = i - 1. Enemy 2 of group 1 is thus
    // authored at (1, 0, 16), turned by 180 degrees to face the player.
    for (size_t g = 0; g < groups.size(); ++g) {
      EnemyData::EnemyPoint point;
      for (size_t i = 0; i < groups[g].size(); ++i)
        point.transformData.emplace_back(Vec3(float(i) - 1, 0, 15 + float(g)), Vec3(0, 180, 0), Ref<SceneObject>(),
                                         groups[g][i].bonus, groups[g][i].type);
      run->enemies.enemyPoints.push_back(point);
    }
    run->group = std::make_unique<SystemGroup>(run->world);
    // The group owns the system; this pointer only lets tests call it directly, and it follows the
    // newest run.
    system = &run->group->Add(std::make_unique<CreateEnemySystem>());
    // These three events live for one run. CameraMoveEvent, SkipGoldenEvent and ContinueEvent are
    // not listed, so they stay in the world until something deletes them: moves pile up over a
    // test, and the system has to remove the other two itself.
    run->group->OneFrame<KillEnemyEvent>().OneFrame<SpawnGoldenEvent>().OneFrame<ChangeGunModeEvent>();
    run->group->Inject(&run->enemies).Inject(&catalogue).Inject(&Emitter()).Inject(&Player());
    // Init already builds the pool and brings the first group to life, so everything must be
    // injected before it, and tests find living enemies without running a frame.
    run->group->Init();
    runs.push_back(std::move(run));
    // Cleared after Init, so that the checks count only what the test itself causes.
    hostageKills = 0;
    log.Clear();
  }
  World& W() const { return runs.back()->world; }
  EnemyData& Enemies() const { return runs.back()->enemies; }
  // One run of the system's group: one frame of the level.
  void Frame() { runs.back()->group->Run(); }

  // The enemyObject reference is empty when Boot writes the group and is filled by the system's
  // pooling, so this works only after Init. A wrong index throws through at() instead of reading
  // past the end.
  SceneObject& Pooled(size_t g, size_t i) const { return *Enemies().enemyPoints.at(g).transformData.at(i).enemyObject; }
  // Only for enemies that have an EnemyUc: the bare Fly has none, and its component pointer would
  // be null here.
  EnemyUc& Enemy(size_t g, size_t i) const { return *Pooled(g, i).GetComponent<EnemyUc>(); }
  // The enemy reports its death, as it does when it dies.
  void Kill(size_t g, size_t i) { Enemy(g, i).ReceiveDamage.Invoke(&Pooled(g, i).GetTransform()); }
  // Which groups have come to life: every enemy's object active.
  std::vector<bool> Alive() const {
    // A group counts only when all its objects are active, so a half-spawned group reads as false.
    // A kill report alone does not switch the object off, so a group whose enemies were all killed
    // still reads as true unless the test deactivates them.
    std::vector<bool> alive;
    for (size_t g = 0; g < Enemies().enemyPoints.size(); ++g) {
      bool all = true;
      for (size_t i = 0; i < Enemies().enemyPoints[g].transformData.size(); ++i) all &= Pooled(g, i).ActiveSelf();
      alive.push_back(all);
    }
    return alive;
  }
  // Counts entities, not objects: an enemy gets its entity when it spawns and loses it when it is
  // killed, so pooled and dead ones are left out.
  int Living() const { return int(W().Count<EnemyComponent>()); }
  template <typename T>
  int Events() const {
    // The number of entities that carry the event, which differs from the kills or moves it stands
    // for: two kills in one frame give one event with a count of 2.
    return int(W().Count<T>());
  }
  int KillCount() const {
    int n = 0;
    for (Entity e : Filter<KillEnemyEvent>(W())) n += W().Get<KillEnemyEvent>(e).Count;
    return n;
  }
  int MoveCount() const {
    int n = 0;
    for (Entity e : Filter<CameraMoveEvent>(W())) n += W().Get<CameraMoveEvent>(e).MoveCount;
    return n;
  }

  // Members are destroyed in reverse order, so the group goes first, before the world and the
  // enemy data that it points to.
  struct Run {
    World world;
    EnemyData enemies;
    std::unique_ptr<SystemGroup> group;
  };
  std::vector<std::unique_ptr<Run>> runs;
  EnemyListData catalogue;
  CreateEnemySystem* system = nullptr;
  int hostageKills = 0;
};

using EnemySpawningInTheLevel = LevelFixture;

// This test uses the level's own world and its own system rather than Boot, so it covers the
// spawning as the real startup wires it.
TEST_F(EnemySpawningInTheLevel, TheLevelPoolsItsEnemiesAndBringsTheFirstGroupToLife) {
  StartLevel();
  World& world = GetWorld();
  ASSERT_EQ(world.Count<EnemyComponent>(), 2u) << "the first location has one group of two";
  SceneObject* blue = engine->Find("Blue");
  SceneObject* fly = engine->Find("Fly");
  ASSERT_TRUE(blue && fly);
  EXPECT_TRUE(blue->ActiveInHierarchy());
  // Each stands 0.1 above its authored place, the flyer its type's height higher still.
  EXPECT_NEAR(blue->GetTransform().Position().y, 0.1f, 1e-4f);
  EXPECT_NEAR(fly->GetTransform().Position().y, 0.6f, 1e-4f);
  EXPECT_NEAR(blue->GetTransform().Position().z, 15.0f, 1e-4f);
  EXPECT_NEAR(math::EulerAngles(blue->GetTransform().Rotation()).y, 180.0f, 1e-3f);
}

TEST_F(EnemySpawning, EveryEnemyIsPooledInactiveAndOnlyTheFirstGroupSpawns) {
  Boot({{{Type::Blue}, {Type::Fly}}, {{Type::Blue}, {Type::Golden}, {Type::Blue}}});
  EXPECT_EQ(Alive(), (std::vector<bool>{true, false}));
  // Alive() would also give false if just one enemy of the group were inactive, so each one is
  // checked by itself.
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Pooled(1, i).ActiveSelf()) << "group 2, enemy " << i;
  EXPECT_EQ(Living(), 2);
  // Five enemies are pooled, one of them a Fly, which leaves four. The groups that have not
  // spawned are included.
  EXPECT_EQ(system->PooledEnemies().size(), 4u) << "every pooled enemy with an EnemyUc, the bare flyer not";
  EXPECT_EQ(&*Enemy(0, 0).player, &Player()) << "a spawned enemy knows the player";
  EXPECT_FALSE(Enemy(1, 0).player) << "one still in the pool does not";
  // The lift of 0.1 is applied when the enemy is pooled, not when it spawns: this one is still
  // inactive and has it already.
  EXPECT_NEAR(Pooled(1, 2).GetTransform().Position().y, 0.1f, 1e-4f);
}

TEST_F(EnemySpawning, AGroupOfThreeBringsTheNextToLifeOnlyWithItsThirdKill) {
  Boot({{{Type::Blue}, {Type::Blue}, {Type::Blue}}, {{Type::Blue}, {Type::Blue}}});
  // The kills come out of order, which shows that the count of the living decides and not the
  // position in the group. Living goes 3, 2, 1, and the third kill takes it to 0 and at once adds
  // the two of the next group, hence 2 in the last step.
  const struct {
    size_t killed;
    int living;
    std::vector<bool> alive;
  } steps[] = {{1, 2, {true, false}}, {0, 1, {true, false}}, {2, 2, {true, true}}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "killing enemy " << s.killed);
    Kill(0, s.killed);
    EXPECT_EQ(Living(), s.living);
    EXPECT_EQ(Alive()[1], s.alive[1]);
  }
  // No frame ran between the kills, so the one-frame kill event still holds all three, and the
  // second group came to life inside the kill itself.
  EXPECT_EQ(KillCount(), 3);
  EXPECT_EQ(MoveCount(), 3);
}

TEST_F(EnemySpawning, KillsInOneFrameAddUpAndTheKillEventLastsOneRun) {
  Boot({{{Type::Blue}, {Type::Blue}, {Type::Blue}}});
  Kill(0, 0);
  Kill(0, 2);
  EXPECT_EQ(Events<KillEnemyEvent>(), 1);
  EXPECT_EQ(Events<CameraMoveEvent>(), 1);
  EXPECT_EQ(KillCount(), 2);
  EXPECT_EQ(MoveCount(), 2);
  Frame();
  EXPECT_EQ(Events<KillEnemyEvent>(), 0);
  EXPECT_EQ(MoveCount(), 2) << "the rig consumes its move; nobody else does";
  Kill(0, 1);
  EXPECT_EQ(KillCount(), 1);
  // The camera event outlived the frame with its 2 moves, and the new kill is added to it, while
  // the kill event started again from nothing.
  EXPECT_EQ(MoveCount(), 3);
}

TEST_F(EnemySpawning, OnlyKillsOfEnemiesNotNamedGoldenReachTheHostages) {
  const struct {
    Type type;
    int hostageKills;
  } cases[] = {{Type::Blue, 1}, {Type::Golden, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(EnemyTypeName(c.type));
    // The second enemy keeps the group from emptying, so no next group spawns and the one left
    // living is that Blue.
    Boot({{{c.type}, {Type::Blue}}});
    Kill(0, 0);
    EXPECT_EQ(hostageKills, c.hostageKills);
    EXPECT_EQ(KillCount(), 1) << "it counts for the rig all the same";
    EXPECT_EQ(MoveCount(), 1);
    EXPECT_EQ(Living(), 1);
  }
}

TEST_F(EnemySpawning, AHostageCheersOnItsThirdCountedKillAndGoldenKillsAreNotCounted) {
  SceneObject& hostage = engine->CreateObject("Hostage");
  HostageUc& uc = hostage.AddComponent<HostageUc>();
  uc.needKill = 3;
  engine->Step();
  // The golden enemies here have no bonus flag, so their groups spawn in turn without waiting for
  // an offer.
  Boot({{{Type::Blue}}, {{Type::Golden}}, {{Type::Blue}}, {{Type::Golden}}, {{Type::Blue}}, {{Type::Blue}}});
  // The statistic is a running total that may hold cheers from earlier, so only the difference is
  // compared.
  const int before = PlayStats::Current().hostageCheers;
  std::vector<int> cheers;
  // Blue dies in passes 0, 2, 4 and 5. Pass 4 brings the third counted kill and the cheer; pass 5
  // brings a fourth, which does not cheer again.
  for (size_t g = 0; g < 6; ++g) {
    Kill(g, 0);
    Frame();
    cheers.push_back(PlayStats::Current().hostageCheers - before);
  }
  EXPECT_EQ(cheers, (std::vector<int>{0, 0, 0, 0, 1, 1})) << "the third ordinary kill, the fifth in all";
}

TEST_F(EnemySpawning, ABodyPartsHighDamageReportCountsAsAKillAndNothingMore) {
  Boot({{{Type::Blue}}, {{Type::Blue}}});
  // A null transform names no enemy. It adds to the kill count, but the entity stays and the next
  // group does not spawn, although this is the last one alive.
  Enemy(0, 0).ReceiveDamage.Invoke(nullptr);
  EXPECT_EQ(KillCount(), 1);
  EXPECT_EQ(MoveCount(), 0);
  EXPECT_EQ(hostageKills, 0);
  EXPECT_EQ(Living(), 1);
  EXPECT_EQ(Alive(), (std::vector<bool>{true, false}));
}

TEST_F(EnemySpawning, ABareEnemyIsKilledByItsTransformAndTheLastOneAliveByAnyReport) {
  Boot({{{Type::Fly}, {Type::Fly}, {Type::Fly}}, {{Type::Blue}}});
  // Flies have no EnemyUc to report through, so the system is called directly with the transform
  // of the middle one.
  system->KillEnemy(&Pooled(0, 1).GetTransform());
  EXPECT_EQ(Living(), 2);
  for (Entity e : Filter<ObjectComponent>(W()))
    EXPECT_NE(W().Get<ObjectComponent>(e).SceneObject.Get(), &Pooled(0, 1)) << "the killed one's entity went";
  system->KillEnemy(&Pooled(0, 0).GetTransform());
  system->KillEnemy(&Pooled(0, 0).GetTransform());  // reported twice: the one left alive goes
  EXPECT_EQ(Alive(), (std::vector<bool>{true, true}));
  // The repeated report removed the entity of enemy 2, which left none, and the next group added
  // its single Blue.
  EXPECT_EQ(Living(), 1);
}

// Groups normal, bonus (two enemies), normal, bonus (one), normal: three bonus enemies in all.
TEST_F(EnemySpawning, TheGoldenOfferHoldsBonusGroupsBackUntilTheAnswer) {
  const Groups level = {{{Type::Blue}},
                        {{Type::Golden, true}, {Type::Golden, true}},
                        {{Type::Blue}},
                        {{Type::Golden, true}},
                        {{Type::Blue}}};
  const struct {
    const char* answer;
    bool accepted;
    std::vector<bool> aliveAfterAnswer;
    // Declining gives up the bonus enemies of the whole level at once: two in group 1 and one in
    // group 3 make 3 moves. Accepting gives none, as those moves come with the kills.
    int moveCount;  // of the answer alone
  } cases[] = {
      {"accepted", true, {false, true, false, false, false}, 0},
      {"declined", false, {false, false, true, false, false}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Boot(level);
    Kill(0, 0);
    Pooled(0, 0).SetActive(false);  // the dead enemy's object goes
    Frame();
    EXPECT_EQ(Living(), 0) << "nothing spawns before the answer";
    EXPECT_EQ(log.Count("return spawn bonus enemy"), 1);
    EXPECT_EQ(system->GetBonusesCount(), 3);

    // The kill of the first enemy left one move in the world, which must not be counted as part of
    // the answer.
    const int movesBefore = MoveCount();
    if (c.accepted)
      W().NewEntityWith(SpawnGoldenEvent{});
    else
      W().NewEntityWith(SkipGoldenEvent{});
    Frame();
    EXPECT_EQ(Alive(), c.aliveAfterAnswer);
    EXPECT_EQ(MoveCount() - movesBefore, c.moveCount);
    // SkipGoldenEvent is not among the one-frame events of Boot, so its absence shows that the
    // system deleted it after use.
    EXPECT_EQ(Events<SkipGoldenEvent>(), 0);
    EXPECT_EQ(Events<SpawnGoldenEvent>(), 0);
    EXPECT_EQ(log.Count("return spawn bonus enemy"), 1) << "the answer moves past the waiting group at once";

    // The group after it dies: the later bonus group spawns when accepted and is skipped when
    // declined, with the same log line.
    log.Clear();
    const size_t next = c.accepted ? 1 : 2;
    for (size_t i = 0; i < Enemies().enemyPoints[next].transformData.size(); ++i) Kill(next, i);
    if (c.accepted) {
      EXPECT_TRUE(Alive()[2]);
      Kill(2, 0);
      EXPECT_TRUE(Alive()[3]) << "bonus groups now spawn like any other";
      EXPECT_EQ(log.Count("return spawn bonus enemy"), 0);
    } else {
      EXPECT_FALSE(Alive()[3]);
      EXPECT_TRUE(Alive()[4]);
      // The kill in group 2 passes over group 3 and wakes group 4 in the same call, so the line is
      // logged once.
      EXPECT_EQ(log.Count("return spawn bonus enemy"), 1);
    }
  }
}

TEST_F(EnemySpawning, TheFlowMarkersFreezeEveryFrameAndAContinueThawsOnce) {
  Boot({{{Type::Blue}, {Type::Blue}}, {{Type::Blue}}});
  int freezes = 0, thaws = 0;
  for (size_t i = 0; i < 2; ++i) {
    Enemy(0, i).onFreeze.AddListener([&] { ++freezes; });
    Enemy(0, i).onContinue.AddListener([&] { ++thaws; });
  }
  // The system does not consume these markers. While one exists, each frame freezes both living
  // enemies again: 2 enemies in 2 frames make 4 calls, and the count stops once the entity is
  // deleted.
  for (auto marker : {0, 1, 2}) {
    SCOPED_TRACE(marker);
    freezes = 0;
    Entity e = marker == 0   ? W().NewEntityWith(LoseEvent{})
               : marker == 1 ? W().NewEntityWith(ShopEvent{})
                             : W().NewEntityWith(HostageKillEvent{});
    Frame();
    Frame();
    EXPECT_EQ(freezes, 4) << "both enemies, in both frames";
    W().DelEntity(e);
    Frame();
    EXPECT_EQ(freezes, 4);
  }
  W().NewEntityWith(ContinueEvent{});
  Frame();
  Frame();
  // Two frames ran but the first one consumed the event, so each of the two enemies thawed once.
  EXPECT_EQ(thaws, 2);
  EXPECT_EQ(Events<ContinueEvent>(), 0);
}

TEST_F(EnemySpawning, AReachedPlayerLosesTheLevelOnceAndNoGroupSpawnsMeanwhile) {
  Boot({{{Type::Blue}, {Type::Blue}}, {{Type::Blue}}});
  Enemy(0, 0).onLose.Invoke();
  Enemy(0, 0).onLose.Invoke();
  Enemy(0, 1).onLose.Invoke();
  EXPECT_EQ(Events<LoseEvent>(), 1);
  // The second of these kills empties the group, which would wake the next one if the LoseEvent
  // were not in the world.
  Kill(0, 0);
  Kill(0, 1);
  EXPECT_EQ(Living(), 0);
  EXPECT_FALSE(Alive()[1]) << "a lost level spawns nothing";
  // With the group already empty no further kill can trigger the spawn, so the answer event has to
  // do it.
  W().DelAll<LoseEvent>();
  W().NewEntityWith(SpawnGoldenEvent{});
  Frame();
  EXPECT_TRUE(Alive()[1]) << "the next offer answer after the continue resumes spawning";
}

TEST_F(EnemySpawning, ARewardPanelFreezesEnemiesAndStopsTheSystemUntilItCloses) {
  Boot({{{Type::Blue}}});
  int freezes = 0, thaws = 0;
  Enemy(0, 0).onFreeze.AddListener([&] { ++freezes; });
  Enemy(0, 0).onContinue.AddListener([&] { ++thaws; });
  GEventPool::SendMessage(AchievementEvents::PauseEvent{});
  EXPECT_EQ(freezes, 1);
  W().NewEntityWith(ContinueEvent{});
  Frame();
  EXPECT_EQ(thaws, 0) << "paused: the run does nothing";
  EXPECT_EQ(Events<ContinueEvent>(), 1);
  GEventPool::SendMessage(AchievementEvents::ContinueEvent{});
  // Closing the panel thaws the enemy right inside the message, without a frame. The ContinueEvent
  // kept waiting in the world during the pause, and the next frame thaws a second time.
  EXPECT_EQ(thaws, 1);
  Frame();
  EXPECT_EQ(thaws, 2);
  EXPECT_EQ(Events<ContinueEvent>(), 0);
}

// The bonus-enemy offer and a task's reward panel can open together: an advertisement watched
// for the bonus enemy may end while the panel holds the game.
TEST_F(EnemySpawning, ABonusEnemySummonedUnderARewardPanelSpawnsWhenThePanelCloses) {
  Boot({{{Type::Blue}}, {{Type::Golden, true}}, {{Type::Blue}}});
  Kill(0, 0);
  Pooled(0, 0).SetActive(false);
  Frame();
  ASSERT_EQ(Living(), 0);
  GEventPool::SendMessage(AchievementEvents::PauseEvent{});
  W().NewEntityWith(SpawnGoldenEvent{});
  Frame();
  Frame();
  EXPECT_FALSE(Alive()[1]) << "nothing spawns under the panel";
  // One-frame events are removed even while the system is paused, so the answer is gone before the
  // panel closes. The spawn below works only because the system remembers it.
  EXPECT_EQ(Events<SpawnGoldenEvent>(), 0);
  GEventPool::SendMessage(AchievementEvents::ContinueEvent{});
  Frame();
  EXPECT_TRUE(Alive()[1]);
  EXPECT_FALSE(Alive()[2]);
}

TEST_F(EnemySpawning, AnEquippedGunsFireModeReachesEveryPooledEnemy) {
  Boot({{{Type::Blue}}, {{Type::Blue}, {Type::Golden}}});
  for (bool queue : {true, false}) {
    SCOPED_TRACE(queue ? "queue gun" : "single-shot gun");
    Entity gun = W().NewEntityWith(GunComponent{{}, true, queue, false, 0});
    W().Add<ObjectComponent>(gun);
    W().NewEntityWith(ChangeGunModeEvent{});
    Frame();
    // The first is alive, the other two still wait in the pool; the mode has to reach both kinds.
    for (auto [g, i] : {std::pair<size_t, size_t>{0, 0}, {1, 0}, {1, 1}})
      EXPECT_EQ(Enemy(g, i).IsQueueShootGun(), queue) << "group " << g << ", enemy " << i;
    EXPECT_EQ(Events<ChangeGunModeEvent>(), 0);
    // The old gun is removed so that the second pass finds only the single-shot one.
    W().DelEntity(gun);
  }
}

}  // namespace
