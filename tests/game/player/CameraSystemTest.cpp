// The rig on the path: walking and its thresholds, jumps and stairs, footsteps, the kill advance
// at fight stops, the achievement lookup on leaving a fight, the golden offer at bonus stops and
// the end of the path. Each test plays its own path on a bare level (rig, HUD, managers) with a
// camera system of its own; kills are reported the way the enemy system reports them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/ecs/SystemGroup.h"
#include "engine/render/Camera.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/level/LevelManager.h"
#include "game/level/PauseControllerUc.h"
#include "game/level/ShootData.h"
#include "game/player/CameraSystem.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/RewardedEnemyScreenUc.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/SoundManager.h"
#include "tests/game/fixture/LevelFixture.h"

using namespace shardshot;

namespace {

using State = CameraData::ActionState;
using Type = AchievementData::AchievementType;
// Turns counts of Step() into seconds, at 60 frames a second.
constexpr float kFrame = 1.0f / 60.0f;

// An angle in degrees brought into (-180, 180].
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// An ad network whose rewarded unit is ready exactly when the test says so.
class ScriptedAds : public AdNetwork {
 public:
  // Asked afresh on each IsRewardedReady call, so a test can change it after the network has been
  // handed to the ads manager.
  bool rewardedReady = false;
  void SetSdkKey(const std::string&) override {}
  void Initialize(std::function<void()>) override {}
  bool IsInitialized() const override { return true; }
  void CreateBanner(const std::string&, BannerPosition, Color) override {}
  void ShowBanner(const std::string&) override {}
  void SetInterstitialCallbacks(InterstitialCallbacks) override {}
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) const override { return false; }
  void ShowInterstitial(const std::string&) override {}
  // The callbacks are dropped, so this network never reports a watched ad; the golden offer test
  // raises the screen's own events instead.
  void SetRewardedCallbacks(RewardedCallbacks) override {}
  void LoadRewarded(const std::string&) override {}
  bool IsRewardedReady(const std::string&) const override { return rewardedReady; }
  void ShowRewarded(const std::string&) override {}
};

// Runs the test's system group once per frame, as the level's startup does.
class GroupRunner : public Component {
  SHARDSHOT_COMPONENT(GroupRunner)
 public:
  // Not owned. The fixture sets it to null before it destroys the group, and a frame with no group
  // does nothing.
  SystemGroup* group = nullptr;
  void Update() override {
    if (group) group->Run();
  }
};

// Rotation comes last here, unlike in the struct, so that stops facing straight ahead can leave it
// out. The index is the number by which an achievement task names a path point, and copies of one
// fight stop share it.
CameraData::CameraPoint Stop(Vec3 position, State state, int index = 0, Vec3 rotation = Vec3(0)) {
  return CameraData::CameraPoint{position, rotation, state, index};
}

class CameraPath : public LevelFixture {
 protected:
  CameraPath() {
    engine->SetBuildScenes({"Preload", "Level", "CameraLevel"});
    // The fixture keeps its own shared pointer to the network, which is how a test reaches
    // rewardedReady later.
    AdsManager::Instance().SetNetwork(ads, AdUnits{"key", "rewarded", "interstitial", "banner"});
  }
  // The runner must let go of the group first, then the group goes before the world it was built
  // on.
  ~CameraPath() override {
    if (runner) runner->group = nullptr;
    group.reset();
    world.reset();
  }

  // Loads the bare level and starts a camera system on `stops`.
  void Play(std::vector<CameraData::CameraPoint> stops) {
    // Tests with several cases call Play once per case, so the previous case's systems are taken
    // down here. This comes before the scene load, while the old runner still exists, in the same
    // order as in the destructor.
    if (runner) runner->group = nullptr;
    group.reset();
    world.reset();
    engine->LoadSceneNow("CameraLevel");
    engine->Step();
    // The tests judge sounds by counting SOUND MANAGER lines in the log, so debug is switched on
    // for each loaded level.
    SoundManager::Instance().debug = true;
    emitter = engine->FindObjectOfType<EmitterUc>();
    player = engine->Find("Player");
    ASSERT_TRUE(emitter && player);
    // A stand-alone offer screen that starts inactive, so finding it active later means the camera
    // system opened it.
    SceneObject& offer = engine->CreateObject("RewardedEnemyScreen");
    offer.SetActive(false);
    emitter->rewardedEnemyScreen = offer.GetRef();
    emitter->rewardedEnemyScreenUc = MakeRef(&offer.AddComponent<RewardedEnemyScreenUc>());
    shoot = *resources.Load(DataRef<ShootData>{"data/Shoot"});
    // At 8 units a second the rig covers 8/60, about 0.133 units, in a frame; the distances and
    // times expected below follow from this.
    path.cameraSpeed = 8;
    path.cameraPoints = std::move(stops);

    world = std::make_unique<World>();
    group = std::make_unique<SystemGroup>(*world);
    // The group owns the system; rig is only a view of it and is valid until the next
    // group.reset().
    rig = &group->Add(std::make_unique<CameraSystem>());
    // These three event types are cleared by the group itself. CameraMoveEvent is not among them,
    // so it stays until the camera system consumes it, and the end-of-play markers stay until
    // something deletes them.
    group->OneFrame<KillEnemyEvent>().OneFrame<SpawnGoldenEvent>().OneFrame<ChangeGunModeEvent>();
    // The data goes in by address, so a test can still change achievements or path after Play and
    // the system sees it. Injection has to come before Init, which already works with the path.
    group->Inject(&achievements).Inject(Camera::Main()).Inject(&shoot).Inject(&path).Inject(emitter).Inject(player);
    group->Init();
    // Created after Init, so the group's first run comes with the test's next Step().
    runner = &engine->CreateObject("Systems").AddComponent<GroupRunner>();
    runner->group = group.get();
  }

  // A kill as the enemy system reports it while an enemy still stands.
  void Kill(int count = 1) {
    // Each event type is kept to a single entity: two calls of Kill(1) before a frame leave one
    // event with a count of 2, not two events.
    Filter<KillEnemyEvent> kills(*world);
    if (kills.IsEmpty()) world->NewEntityWith(KillEnemyEvent{count});
    else kills.Get<KillEnemyEvent>(kills.First()).Count += count;
    // Unlike the kill event, this one is not cleared by the group, so kills not yet consumed keep
    // adding up.
    Filter<CameraMoveEvent> moves(*world);
    if (moves.IsEmpty()) world->NewEntityWith(CameraMoveEvent{count});
    else moves.Get<CameraMoveEvent>(moves.First()).MoveCount += count;
  }

  Vec3 RigPosition() const { return player->GetTransform().Position(); }
  // Tests read this before Step(), because the system decides by the distance left at the start of
  // a frame.
  float Remaining() const { return glm::distance(RigPosition(), rig->TargetPosition()); }
  bool Flag(const char* name) const { return player->GetComponent<AnimController>()->GetBool(name); }
  // Local to the camera's parent, so it shows the lift of a jump apart from the height of the
  // path.
  float CameraHeight() const { return Camera::Main()->GetTransform().LocalPosition().y; }
  template <typename T>
  size_t Count() const {
    return world->Count<T>();
  }
  // Runs frames until the rig takes stop `index`; the number of frames, or -1.
  int FramesUntilIndex(int index, int limit = 600) {
    // The index is checked before stepping, so a stop already taken gives 0. The comparison is >=
    // because several kills can move the index past a stop in one frame. The default limit is ten
    // seconds.
    for (int f = 0; f < limit; ++f) {
      if (rig->PositionIndex() >= index) return f;
      Step();
    }
    return -1;
  }

  std::shared_ptr<ScriptedAds> ads = std::make_shared<ScriptedAds>();
  // The group holds the addresses of these three, so they must outlive it; being declared before
  // it, they are destroyed after it.
  ShootData shoot;
  CameraData path;
  AchievementData achievements;
  EmitterUc* emitter = nullptr;
  SceneObject* player = nullptr;
  std::unique_ptr<World> world;
  std::unique_ptr<SystemGroup> group;
  CameraSystem* rig = nullptr;
  GroupRunner* runner = nullptr;
};

// ---- walking ----

struct WalkCase {
  const char* name;
  Vec3 target;
};

TEST_F(CameraPath, WalksAtEightUnitsASecondAndTakesTheNextStopBelowAQuarterUnit) {
  // The second and third cases straddle the 0.1 limit of the Run flag. Sixty frames cover exactly
  // 8 units, so 8.09 leaves 0.09 and the flag drops, while 8.11 leaves 0.11 and the rig runs for
  // one frame more.
  const WalkCase cases[] = {
      {"eight units ahead", Vec3(0, 0, 8)},
      {"ends 0.09 short of a frame's step", Vec3(0, 0, 8.09f)},
      {"ends 0.11 short of a frame's step", Vec3(0, 0, 8.11f)},
      {"four units to the side", Vec3(4.2f, 0, 0)},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The second stop holds the rig where the walk ends, so it settles on the place.
    Play({Stop(Vec3(0), State::Empty), Stop(c.target, State::Empty), Stop(c.target, State::Fight, 1)});
    ASSERT_EQ(FramesUntilIndex(1), 1) << "the first stop is where the rig stands";
    const float distance = glm::length(c.target);
    int frames = 0;
    for (; rig->PositionIndex() == 1 && frames < 600; ++frames) {
      const float before = Remaining();
      Step();
      EXPECT_EQ(Flag("Run"), before > 0.1f) << "with " << before << " left";
      // The index moves on as soon as less than 0.25 is left. On the 8 unit walk the rig has 0.267
      // left before frame 59 and keeps the stop, then 0.133 before frame 60 and takes the next.
      if (rig->PositionIndex() == 1) EXPECT_GE(before, 0.25f) << "kept the stop";
      else EXPECT_LT(before, 0.25f) << "took the next stop";
    }
    EXPECT_NEAR(frames * kFrame, distance / 8, 2 * kFrame);
    // The next stop was taken short of the place, so the rig still has a little way to go. The
    // third stop lies on the same spot, and these frames let it close the gap.
    for (int f = 0; f < 3; ++f) {
      const float before = Remaining();
      Step();
      EXPECT_EQ(Flag("Run"), before > 0.1f) << "with " << before << " left";
    }
    EXPECT_EQ(RigPosition(), c.target) << "lands exactly on the place";
    EXPECT_FALSE(Flag("Run"));
    // A single Play line for the whole walk shows that the sound is started once and not again on
    // each frame.
    EXPECT_EQ(log.Count("SOUND MANAGER: Play Steps"), 1);
    EXPECT_EQ(log.Count("SOUND MANAGER: Stop Steps"), 1) << "stopped once the rig stood";
    log.Clear();
  }
}

TEST_F(CameraPath, StairsAndJumpsTurnTheRigOnlyAboutTheVerticalAxisWithoutFootsteps) {
  for (State state : {State::Stairs, State::Jump}) {
    SCOPED_TRACE(EnumNames<State>::names[static_cast<int>(state)]);
    // Up a slope; the stop faces 90 degrees right and pitched 30 degrees down.
    Play({Stop(Vec3(0), State::Empty), Stop(Vec3(0, 3, 6), state, 0, Vec3(30, 90, 0)),
          Stop(Vec3(0, 3, 6), State::Fight, 1)});
    ASSERT_TRUE(StepUntil([&] { return rig->PositionIndex() == 2; }));
    // Euler angles may come back just below 360; Signed turns 359.9999 into -0.0001, so that it
    // compares as close to zero.
    Vec3 facing = player->GetTransform().EulerAngles();
    EXPECT_NEAR(Signed(facing.x), 0, 1e-3f) << "no pitch";
    EXPECT_NEAR(Signed(facing.z), 0, 1e-3f) << "no roll";
    // The turn is gradual and the next stop is taken before the rig arrives, so the test asks for
    // most of the 90 degrees, not all of them.
    EXPECT_GT(facing.y, 60) << "turned toward the stop's yaw";
    EXPECT_EQ(log.Count("SOUND MANAGER: Play Steps"), 0);
    log.Clear();
  }
}

TEST_F(CameraPath, AJumpLiftsTheCameraOnAnArcFiveUnitsHighAndLandsIt) {
  Play({Stop(Vec3(0), State::Empty), Stop(Vec3(0, 0, 10), State::Jump), Stop(Vec3(0, 0, 12), State::Empty),
        Stop(Vec3(0, 0, 12), State::Fight, 1)});
  ASSERT_EQ(FramesUntilIndex(1), 1);
  float highest = 0, remainingAtHighest = 0;
  while (rig->PositionIndex() == 1) {
    const float before = Remaining();
    Step();
    // The frame that takes the next stop also lands the camera, so it does not follow the arc and
    // is left out of the comparison.
    if (rig->PositionIndex() != 1) break;
    // The height follows half a sine wave over the 10 units of the jump: 0 with 10 left, 5 with 5
    // left, and about 3.54 with 2.5 left.
    EXPECT_NEAR(CameraHeight(), std::sin(before / 10 * math::Pi) * 5, 1e-3f) << "with " << before << " left";
    EXPECT_TRUE(Flag("Jump"));
    if (CameraHeight() > highest) {
      highest = CameraHeight();
      remainingAtHighest = before;
    }
  }
  EXPECT_NEAR(highest, 5, 0.01f);
  // Frames sample the arc every 0.133 units, so the nearest samples lie about 0.07 to either side
  // of the middle. The margins for height and distance allow for that.
  EXPECT_NEAR(remainingAtHighest, 5, 0.1f);
  EXPECT_EQ(CameraHeight(), 0) << "landed on arrival";
  Step();
  EXPECT_FALSE(Flag("Jump")) << "the walk after the jump";
}

TEST_F(CameraPath, AGlobalPauseStopsTheFootstepsAtOnceAndTheWalkStartsThemAgain) {
  // Twenty units take 150 frames and the test runs far fewer, so a rig that stands still here is
  // being held and has not arrived.
  Play({Stop(Vec3(0), State::Empty), Stop(Vec3(0, 0, 20), State::Empty), Stop(Vec3(0, 0, 20), State::Fight, 1)});
  Step(10);
  ASSERT_EQ(log.Count("SOUND MANAGER: Play Steps"), 1);
  // The count is read with no Step() in between, so the sound has to stop inside the message's own
  // handler and not in the next run of the group.
  GEventPool::SendMessage(PauseControllerUc::GlobalPauseEvent{});
  EXPECT_EQ(log.Count("SOUND MANAGER: Stop Steps"), 1) << "at once";
  Step(10);
  EXPECT_EQ(log.Count("SOUND MANAGER: Play Steps"), 1) << "silent through the pause";
  GEventPool::SendMessage(PauseControllerUc::GlobalContinueEvent{});
  Step();
  EXPECT_EQ(log.Count("SOUND MANAGER: Play Steps"), 2);

  // The second kind of pause, sent by the reward panel. It is judged by the rig's position and its
  // Run flag, not by the sound.
  GEventPool::SendMessage(AchievementEvents::PauseEvent{});
  Vec3 held = RigPosition();
  Step(10);
  EXPECT_EQ(RigPosition(), held) << "a reward panel holds the rig";
  EXPECT_FALSE(Flag("Run"));
  GEventPool::SendMessage(AchievementEvents::ContinueEvent{});
  Step(2);
  EXPECT_GT(RigPosition().z, held.z);
}

// ---- the kill advance ----

struct KillCase {
  const char* name;
  int enemies;              // copies of the fight stop
  std::vector<int> kills;   // kills reported before each report frame, 30 frames apart
  std::vector<int> indexSteps;  // how the position index grows, one entry per frame it changes
  bool leaves;
};

TEST_F(CameraPath, KillsMoveTheIndexOnAndTheRigLeavesASecondAfterTheLastReport) {
  const KillCase cases[] = {
      {"three kills in separate frames", 3, {1, 1, 1}, {1, 1, 1}, true},
      {"two kills in one frame", 2, {2}, {2}, true},
      {"one kill of three", 3, {1}, {1}, false},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One copy of the stop stands for each enemy, and a kill moves the index past one copy. With
    // three enemies the index goes from 0 to 3, which is the walk, only after the third kill.
    std::vector<CameraData::CameraPoint> stops(static_cast<size_t>(c.enemies), Stop(Vec3(0), State::Fight, 0));
    stops.push_back(Stop(Vec3(0, 0, 8), State::Empty));
    // A fight stop at the end keeps the path from running out while the frames are being counted.
    stops.push_back(Stop(Vec3(0, 0, 8), State::Fight, 2));
    Play(stops);
    Step(5);
    std::vector<int> steps;
    int index = rig->PositionIndex();
    // Notes each change of the index by its size, so two kills taken in one frame show as a single
    // 2 and kills in separate frames as several 1s.
    auto watch = [&](int frames) {
      for (int f = 0; f < frames; ++f) {
        Step();
        if (rig->PositionIndex() != index) steps.push_back(rig->PositionIndex() - index);
        index = rig->PositionIndex();
      }
    };
    for (size_t k = 0; k < c.kills.size(); ++k) {
      Kill(c.kills[k]);
      // Reports come half a second apart, less than the one-second wait, so the rig cannot leave
      // between them. Nothing is run after the last report, so the count below starts from it.
      if (k + 1 < c.kills.size()) watch(30);
    }
    int left = -1;
    // Stepping through watch keeps recording the index meanwhile. The four seconds allowed are
    // well past the wait, so a result of -1 means that the rig stays.
    for (int f = 0; f < 240 && left < 0; ++f) {
      watch(1);
      if (RigPosition().z > 0) left = f + 1;
    }
    EXPECT_EQ(steps, c.indexSteps);
    EXPECT_EQ(Count<CameraMoveEvent>(), 0u) << "every report consumed";
    if (c.leaves) EXPECT_NEAR(left * kFrame, 1.0f, 5 * kFrame) << "frames after the last report: " << left;
    else EXPECT_EQ(left, -1) << "a stop is never cleared by time alone";
  }
}

// ---- the achievement offer of the next fight ----

struct OfferCase {
  const char* name;
  std::vector<AchievementData::AchievementStruct> tasks;  // for level index 0
  int levelIndex;
  int leaveTo;  // the stop SetPoint takes
  // None is announced too: the listener gets one event in each case, even when there is no offer.
  Type expected;
  const char* logged;
};

TEST_F(CameraPath, LeavingAFightStopAnnouncesTheNextFightsAchievement) {
  const OfferCase cases[] = {
      {"a Headshot task at path point 4", {{Type::Headshot, 1, 4}}, 0, 2, Type::Headshot, "Index: 4"},
      {"the last matching task wins", {{Type::PerfectShot, 1, 4}, {Type::Headshot, 1, 4}}, 0, 2, Type::Headshot,
       "Index: 4"},
      {"no task for that point", {{Type::Headshot, 1, 3}}, 0, 2, Type::None, "Index: 4"},
      {"no offers for this level", {{Type::Headshot, 1, 4}}, 1, 2, Type::None, "Index: 4"},
      {"no fight ahead", {{Type::Headshot, 1, 4}}, 0, 5, Type::None, "Index: -1"},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Path points: 0 walk, 1 fight, 2 and 3 walks, 4 fight, 5 walk.
    Play({Stop(Vec3(0), State::Empty), Stop(Vec3(0, 0, 4), State::Fight, 1), Stop(Vec3(0, 0, 8), State::Empty),
          Stop(Vec3(0, 0, 9), State::Empty), Stop(Vec3(0, 0, 12), State::Fight, 4), Stop(Vec3(0, 0, 14), State::Empty)});
    // Offers are looked up by level index, and this list has one entry, for index 0. The case with
    // level index 1 therefore finds no offers at all.
    achievements.achievements = {AchievementData::EventsStruct{c.tasks}};
    LevelManager::Instance()._levelIndex = c.levelIndex;
    std::vector<Type> shown;
    GEventPool::AddListener<AchievementEvents::ShowRewardEvent>(
        *emitter, [&](const AchievementEvents::ShowRewardEvent& e) { shown.push_back(e.AchievementType); });
    // SetPoint is called directly and no frame is run, so whatever is announced comes from these
    // calls alone.
    rig->SetPoint(1);  // the rig heads for the fight
    EXPECT_TRUE(shown.empty()) << "arriving at a fight announces nothing";
    rig->SetPoint(1);  // a further copy of the same fight
    EXPECT_TRUE(shown.empty()) << "staying at the fight announces nothing";
    // From stop 2 the next fight ahead is stop 4, which is the index logged. From stop 5 there is
    // none, and the log shows -1.
    rig->SetPoint(c.leaveTo);
    EXPECT_EQ(shown, std::vector<Type>{c.expected});
    EXPECT_EQ(log.Count(c.logged), 1);
    log.Clear();
  }
}

TEST_F(CameraPath, AFirstFightStopAwayFromTheOriginAnnouncesAtStart) {
  std::vector<Type> shown;
  // Registered before Play, because the announcement comes while Play initialises the group. No
  // emitter exists yet that could own the listener.
  GEventPool::AddListener<AchievementEvents::ShowRewardEvent>(
      [&](const AchievementEvents::ShowRewardEvent& e) { shown.push_back(e.AchievementType); });
  Play({Stop(Vec3(0, 0, 3), State::Fight, 0), Stop(Vec3(0, 0, 8), State::Empty)});
  EXPECT_EQ(shown, std::vector<Type>{Type::None});
  // No frame has run since Init, so the rig was placed on its first stop outright and did not walk
  // there.
  EXPECT_EQ(RigPosition(), Vec3(0, 0, 3));
}

// ---- the golden offer ----

struct BonusCase {
  const char* name;
  bool adReady;
  int answer;  // 0 none, 1 summon, 2 skip
  size_t bonusEvents, skipEvents, spawnEvents;
  int index;
  bool offerShown;
};

TEST_F(CameraPath, ABonusStopOffersTheGoldenEnemyOnlyWithAReadyAd) {
  // With an ad ready, a BonusEvent stands until the player answers, and either answer replaces it
  // with its own event. Without one the skip comes at once and the index moves on to 2, the fight
  // copy.
  const BonusCase cases[] = {
      {"no ad: skipped at once", false, 0, 0, 1, 0, 2, false},
      {"ad ready, no answer yet", true, 0, 1, 0, 0, 1, true},
      {"ad ready, summoned", true, 1, 0, 0, 1, 1, true},
      {"ad ready, skipped", true, 2, 0, 1, 0, 1, true},
  };
  for (const BonusCase& c : cases) {
    SCOPED_TRACE(c.name);
    ads->rewardedReady = c.adReady;
    // Path point 1 is a bonus point with two enemies.
    Play({Stop(Vec3(0), State::Empty), Stop(Vec3(0, 0, 4), State::Bonus, 1), Stop(Vec3(0, 0, 4), State::Fight, 1),
          Stop(Vec3(0, 0, 8), State::Empty)});
    Step(2);
    // Holds in all four cases: even where the index still points at the Bonus entry, the rig acts
    // as at a fight stop.
    EXPECT_EQ(rig->CurrentActionState(), State::Fight);
    EXPECT_EQ(emitter->rewardedEnemyScreen->ActiveSelf(), c.offerShown);
    RewardedEnemyScreenUc& offer = *emitter->rewardedEnemyScreenUc;
    // The counts are read with no frame in between, since the spawn event would be cleared by the
    // group's next run.
    if (c.answer == 1) offer.summonButtonEvent.Invoke();
    if (c.answer == 2) offer.skipEvent.Invoke();
    EXPECT_EQ(Count<BonusEvent>(), c.bonusEvents);
    EXPECT_EQ(Count<SkipGoldenEvent>(), c.skipEvents);
    EXPECT_EQ(Count<SpawnGoldenEvent>(), c.spawnEvents);
    EXPECT_EQ(rig->PositionIndex(), c.index);
    // The 4 units take half a second, so after a full second the rig has arrived and would have
    // walked on if nothing held it.
    Step(60);
    EXPECT_EQ(RigPosition(), Vec3(0, 0, 4)) << "walks to the bonus place and waits for kills";
    EXPECT_EQ(Count<SpawnGoldenEvent>(), 0u) << "lasts one run";
  }
}

// ---- the end-of-play markers ----

struct MarkerCase {
  const char* name;
  Entity (*add)(World&);
  enum { Holds, WalksOn, GlidesToTheFinale } rig;
};

TEST_F(CameraPath, EachEndOfPlayMarkerHoldsTheRigLetsItWalkOnOrGlidesItToTheFinale) {
  const MarkerCase cases[] = {
      {"the level lost", [](World& w) { return w.NewEntityWith(LoseEvent{}); }, MarkerCase::Holds},
      {"the shop", [](World& w) { return w.NewEntityWith(ShopEvent{}); }, MarkerCase::Holds},
      {"a hostage shot", [](World& w) { return w.NewEntityWith(HostageKillEvent{}); }, MarkerCase::Holds},
      {"the level won", [](World& w) { return w.NewEntityWith(WinEvent{}); }, MarkerCase::WalksOn},
      {"the golden offer", [](World& w) { return w.NewEntityWith(BonusEvent{}); }, MarkerCase::WalksOn},
      {"the finale", [](World& w) { return w.NewEntityWith(EndGameEvent{}); }, MarkerCase::GlidesToTheFinale},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Play({Stop(Vec3(0, 0, 4), State::Empty), Stop(Vec3(0, 0, 20), State::Empty), Stop(Vec3(0, 0, 20), State::Fight, 1)});
    ASSERT_EQ(FramesUntilIndex(1), 1);
    // The walk of 16 units takes two seconds. The rig is still on its way through all the frames
    // below, so standing still can only be the marker's effect.
    Step(5);  // under way
    const Vec3 before = RigPosition();
    const float toFinale = glm::distance(before, rig->EndGamePosition());
    c.add(*world);
    Step(10);
    switch (c.rig) {
      case MarkerCase::Holds: EXPECT_EQ(RigPosition(), before); break;
      // Ten frames at 8 units a second make 1.33 units, the distance of an undisturbed walk.
      case MarkerCase::WalksOn: EXPECT_NEAR(RigPosition().z - before.z, 8.0f * 10 * kFrame, 0.01f); break;
      case MarkerCase::GlidesToTheFinale:
        EXPECT_LT(glm::distance(RigPosition(), rig->EndGamePosition()), toFinale - 1) << "not along the path";
        break;
    }
  }
}

// ---- the end of the path ----

struct EndCase {
  const char* name;
  bool rewarded;
  EndGameState finale;
  // Only an ordinary level with the finale on goes to the finale instead of completing; on a
  // rewarded level the finale setting changes nothing.
  bool completes;
};

TEST_F(CameraPath, ThePathsEndCompletesTheLevelHalfASecondLaterOnce) {
  const EndCase cases[] = {
      {"ordinary level", false, EndGameState::No, true},
      {"rewarded level", true, EndGameState::No, true},
      {"rewarded level with the finale on", true, EndGameState::Yes, true},
      {"ordinary level with the finale on", false, EndGameState::Yes, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Completing an ordinary level advances FakeLevel, so both counters start from zero in each
    // case.
    prefs.SetInt("Level", 0);
    prefs.SetInt("FakeLevel", 0);
    Play({Stop(Vec3(0), State::Empty), Stop(Vec3(0, 0, 4), State::Empty)});
    // Set while the rig is still walking its 4 units, so both values are in place before the path
    // ends.
    LevelManager::Instance()._rewarded = c.rewarded;
    AnalyticsManager::Instance()._endGameState = c.finale;
    // The path has two stops, so index 2 is one past the last and marks its end.
    ASSERT_NE(FramesUntilIndex(2), -1) << "the last walk stop is reached";
    // Counts the frames from the end of the path to the win marker, with two seconds as the limit;
    // -1 means that no win came.
    const int frames = [&] {
      for (int f = 0; f < 120; ++f) {
        if (Count<WinEvent>() > 0) return f;
        Step();
      }
      return -1;
    }();
    Step(120);  // the last stop keeps ending the path every frame
    if (c.completes) {
      EXPECT_NEAR(frames * kFrame, 0.5f, 2 * kFrame);
      EXPECT_EQ(Count<WinEvent>(), 1u);
      EXPECT_TRUE(emitter->_completeScreen);
      // A rewarded level completes without advancing the counter, while an ordinary one advances
      // it by exactly one, although the path goes on ending for 120 more frames.
      EXPECT_EQ(prefs.GetInt("FakeLevel"), c.rewarded ? 0 : 1) << "one level advance";
      EXPECT_EQ(log.Count("SOUND MANAGER: Play Win"), 1) << "one complete screen";
      EXPECT_EQ(Count<EndGameEvent>(), 0u);
    } else {
      EXPECT_EQ(frames, -1);
      EXPECT_FALSE(emitter->_completeScreen);
      EXPECT_EQ(Count<EndGameEvent>(), 1u) << "once, however often the path ends";
      // The finale takes its position from the place where the path ended, here the last stop.
      EXPECT_EQ(rig->EndGamePosition(), Vec3(0, 0, 4));
      EXPECT_FALSE(Flag("Run"));
    }
    // Put back to No so that this case's setting is not left on the shared manager.
    AnalyticsManager::Instance()._endGameState = EndGameState::No;
    log.Clear();
  }
}

}  // namespace
