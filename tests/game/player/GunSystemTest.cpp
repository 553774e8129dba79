// The gun: when each kind fires, reloads, how many guns a level gets, when a hit is resolved and
// where the aim ray goes before play starts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/device/Haptics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/startup/EcsStartup.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/StartButtonUc.h"
#include "engine/physics/Rigidbody.h"
#include "game/screens/EmitterUc.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {

// A prop that notes the clock each time a shot's resolution breaks it.
class HitRecorder : public Component {
  SHARDSHOT_COMPONENT(HitRecorder)
 public:
  // Holds clock times rather than a count, so a test can check when a hit was resolved as well as
  // how often.
  std::vector<double> hits;
  void Awake() override {
    // The handler only notes the time and leaves the object in place, so a test can still read the
    // target's position after it was hit.
    Offer("Destroy", [this] { hits.push_back(Object().GetEngine().GetClock().Now()); });
  }
};

namespace {

// The values are written straight into the "RewardedGun" preference, so they have to match the
// positions of the guns in the test content.
enum TestGun { Single = 0, Queue = 1, Travel = 2 };

// Finger calls only queue a script: Hold and Lift move no time by themselves, and Play steps the
// engine until the script has run out. A check placed between Lift and Play would therefore still
// see the state before the lift.
class Gun : public LevelFixture {
 protected:
  // The preference has to be in place before the level starts, because a gun other than the first
  // is already equipped during the start.
  void StartWith(int gun) {
    prefs.SetInt("RewardedGun", gun);
    StartLevel();
  }
  EmitterUc& Emitter() const { return *Startup().emitterUc; }
  // Needs a gun in the scene, so call it only after a spawn request has been stepped.
  AnimController& GunAnimator() const { return *engine->FindObjectOfType<GunUc>()->animator; }
  // Counts from the last log.Clear(), the starting shot included; tests compare against an earlier
  // value or clear the log first.
  int Shots() const { return log.Count("Shoot"); }
  // Leaves the finger down when the script runs out; it stays down until Lift is queued and
  // played.
  void Hold(int frames) {
    finger->Press(ScreenCentre());
    finger->Wait(frames);
  }
  void Lift() {
    finger->Release();
    finger->Wait();
  }
  void Play() {
    while (!finger->Idle()) Step();
  }
  // Starts play from the HUD: the next lift (or, for a queue gun, press) fires the starting shot.
  void StartPlay(bool queue = false) {
    // The request is stepped before the finger goes down, so that the gun exists when the press
    // arrives. A failed ASSERT in this helper returns from the helper alone, and the calling test
    // carries on.
    Emitter().spawnGunAndStart.Invoke();
    Step();
    Hold(2);
    // With a queue gun the press itself fires, so the finger is still down when this returns and
    // the caller has to lift it.
    if (!queue) Lift();
    Play();
    ASSERT_TRUE(StepUntil([&] { return Guns().GameStarted(); }));
  }
  // Once play starts the rig walks to the first fight stop and turns to its enemies; a target on
  // a screen ray is placed after it has settled there.
  void SettleAtTheFightStop() {
    ASSERT_TRUE(StepUntil([&] {
      return glm::distance(engine->Find("Player")->GetTransform().Position(), Vec3(0, 0, 5)) < 0.01f;
    }));
    // Reaching the stop does not end the turn towards the enemies, and a ray taken while the
    // camera still turns would no longer pass through the target at the time of the shot.
    Step(120);
  }
  // A box on the screen ray through `pixel`; once play has started a resolved hit breaks it.
  HitRecorder& TargetAt(Vec2 pixel, float distance, const std::string& tag = "Box") {
    // The distance is measured along the camera's ray, not from the gun, so a test of the bullet's
    // flight time has to work out its own distance.
    Ray ray = Camera::Main()->ScreenPointToRay(pixel);
    SceneObject& target = engine->CreateObject("Target");
    target.SetTag(tag);
    target.GetTransform().SetPosition(ray.GetPoint(distance));
    target.AddComponent<BoxCollider>().SetSize(Vec3(0.6f));
    HitRecorder& recorder = target.AddComponent<HitRecorder>();
    Step();
    return recorder;
  }
};

TEST_F(Gun, ASingleShotGunHeldDownFiresOnceWhenLifted) {
  StartWith(Single);
  Emitter().spawnGun.Invoke();
  Hold(120);
  // The script ends here with the finger still down, so the zero below covers the whole hold of
  // 120 frames.
  Play();
  EXPECT_EQ(Shots(), 0) << "never while the finger is down";
  Lift();
  Play();
  // The extra frames would show a second shot if one lift could fire twice.
  Step(3);
  EXPECT_EQ(Shots(), 1);
  EXPECT_EQ(Haptics::Of(*engine).Count(HapticStrength::Heavy), 1) << "a pulse even before play starts";
}

TEST_F(Gun, ALiftDuringTheReloadFiresAsSoonAsTheGunIsReady) {
  StartWith(Single);  // a magazine of 2
  StartPlay();
  ASSERT_TRUE(StepUntil([&] { return GunAnimator().IsInState("Ready"); }));
  // Taken after the starting shot, which has already used one of the two rounds. The next shot
  // therefore empties the magazine, and the counts below are relative to this one.
  int before = Shots();
  Hold(1);
  Lift();
  Play();
  ASSERT_EQ(Shots(), before + 1);
  ASSERT_TRUE(StepUntil([&] { return GunAnimator().IsInState("Reload"); })) << "the second shot empties the magazine";
  // This press and lift both fall within the reload, and no other touch follows, so the later shot
  // can only come from this lift.
  Hold(1);
  Lift();
  Play();
  EXPECT_EQ(Shots(), before + 1) << "no shot during the reload";
  ASSERT_TRUE(StepUntil([&] { return GunAnimator().IsInState("Ready"); }));
  Step();
  EXPECT_EQ(Shots(), before + 2) << "the lift was remembered";
}

TEST_F(Gun, AQueueGunFiresOnEveryReadyWhileHeldAndReloadsAfterItsMagazine) {
  StartWith(Queue);  // a magazine of 3
  Emitter().spawnGunAndStart.Invoke();
  Step();
  // Play is not called here, as the loop below has to see each frame itself. The finger is never
  // lifted, so it stays down even after the queued wait has run out.
  Hold(600);
  std::vector<int> shotsBeforeEachReload;
  bool reloading = false;
  int shotsSinceReload = 0, last = Shots();
  for (int frame = 0; frame < 600 && shotsBeforeEachReload.size() < 3; ++frame) {
    Step();
    // Shots are added before the state is looked at, so a last shot that shares its frame with the
    // start of the reload still counts towards the magazine it emptied.
    shotsSinceReload += Shots() - last;
    last = Shots();
    bool now = GunAnimator().IsInState("Reload");
    // Only the step into the reload counts. A reload lasts several frames, and without the check
    // on the previous frame the list would read 3, 0, 0 instead of 3, 3, 3.
    if (now && !reloading) {
      shotsBeforeEachReload.push_back(shotsSinceReload);
      shotsSinceReload = 0;
    }
    reloading = now;
  }
  EXPECT_TRUE(Guns().GameStarted()) << "the first held shot started play";
  EXPECT_EQ(shotsBeforeEachReload, (std::vector<int>{3, 3, 3}));
}

TEST_F(Gun, TwoSpawnRequestsGiveOneGun) {
  StartWith(Single);
  int spawnedEvents = 0;
  Emitter().gunSpawned.AddListener([&] { ++spawnedEvents; });
  Emitter().spawnGun.Invoke();
  // Both requests arrive before a frame has run. Each is answered with a gunSpawned event, but
  // just one gun may be in the scene.
  Emitter().spawnGun.Invoke();
  Step();
  EXPECT_EQ(engine->FindObjectsOfType<GunUc>().size(), 1u);
  EXPECT_EQ(spawnedEvents, 2);
  EXPECT_EQ(prefs.GetInt("RewardedGun"), 0) << "a lent gun is cleared once spawned";
  EXPECT_EQ(Emitter()._gunName, "Single");
}

TEST_F(Gun, ATravellingGunResolvesItsHitWhenTheBulletArrives) {
  StartWith(Travel);
  StartPlay();
  SettleAtTheFightStop();
  HitRecorder& target = TargetAt(ScreenCentre(), 5);
  ASSERT_TRUE(StepUntil([&] { return GunAnimator().IsInState("Ready"); }));
  Hold(1);
  Lift();
  Play();
  // Read once the script has run out, which can be slightly after the shot itself; the tolerance
  // of one and a half frames below allows for that.
  double shotTime = engine->GetClock().Now();
  // Kept now, because the rig goes on moving while the bullet flies.
  Vec3 gun = engine->FindObjectOfType<GunUc>()->GetTransform().Position();  // where it fired from
  EXPECT_TRUE(target.hits.empty()) << "not before the bullet arrives";
  // At about 5 units and 13 units a second the flight takes roughly 0.38 seconds, or 23 frames at
  // 60 a second, so 120 frames are ample.
  ASSERT_TRUE(StepUntil([&] { return !target.hits.empty(); }, 120));
  // From the gun to the target; the rig turns a little meanwhile.
  float distance = glm::distance(gun, target.GetTransform().Position());
  EXPECT_NEAR(target.hits[0] - shotTime, distance / 13.0, 1.5 / 60) << "distance / 13 seconds later";
}

TEST_F(Gun, AnInstantGunResolvesAtTheNextCheck) {
  StartWith(Single);
  StartPlay();
  SettleAtTheFightStop();
  HitRecorder& target = TargetAt(ScreenCentre(), 5);
  ASSERT_TRUE(StepUntil([&] { return GunAnimator().IsInState("Ready"); }));
  Hold(1);
  Lift();
  Play();
  // No step is made after Play, so a hit that waited for a flight time, as with the travelling
  // gun, would still be absent here.
  ASSERT_EQ(target.hits.size(), 1u) << "resolved within the frame of the shot";
}

TEST_F(Gun, BeforePlayStartsATapAimsThroughTheTappedPixelNotTheReticle) {
  StartWith(Single);
  Entity shop = GetWorld().NewEntityWith(ShopEvent{});  // the reticle stays at the centre
  Emitter().spawnGun.Invoke();
  // Well away from the centre, where the reticle stays. A ray through the reticle would miss the
  // hostage and the count below would be 0.
  Vec2 pixel(200, 420);
  TargetAt(pixel, 8, "Hostage");  // before play starts only hostages and the start button react
  finger->Tap(pixel);
  Play();
  Step(2);
  EXPECT_EQ(GetWorld().Count<HostageKillEvent>(), 1u) << "the ray went through the tapped pixel";
  EXPECT_FALSE(Guns().GameStarted()) << "a shot before play starts only aims";
  EXPECT_EQ(engine->Find("Bullet"), nullptr) << "no bullet before play";
  (void)shop;
}

TEST_F(Gun, TheEndOfPlayMarkersHoldTheGunButAnOpenShopDoesNot) {
  StartWith(Single);
  Emitter().spawnGun.Invoke();
  Step();
  // The cases share one level and one gun, so each has to leave the gun fit to fire for the next.
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  const struct {
    const char* name;
    Entity (*add)(World&);
    int shots;
  } cases[] = {
      {"the golden offer", [](World& w) { return w.NewEntityWith(BonusEvent{}); }, 0},
      {"the level lost", [](World& w) { return w.NewEntityWith(LoseEvent{}); }, 0},
      {"the level won", [](World& w) { return w.NewEntityWith(WinEvent{}); }, 0},
      {"a hostage shot", [](World& w) { return w.NewEntityWith(HostageKillEvent{}); }, 0},
      {"the shop, where a shot aims before play", [](World& w) { return w.NewEntityWith(ShopEvent{}); }, 1},
      // Last: the finale puts the gun away.
      {"the finale", [](World& w) { return w.NewEntityWith(EndGameEvent{}); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Waiting for the ready state first means that a count of 0 is due to the marker and not to a
    // gun that was still reloading.
    ASSERT_TRUE(StepUntil([&] { return GunAnimator().IsInState("Ready"); }));
    log.Clear();
    Entity marker = c.add(GetWorld());
    Hold(2);
    Lift();
    Play();
    Step(2);
    EXPECT_EQ(Shots(), c.shots);
    // The marker goes before the next case, or it would hold the gun there as well.
    GetWorld().DelEntity(marker);
    Step();
  }
}

TEST_F(Gun, TouchingTheStartButtonSpawnsTheStarterGunBreaksTheButtonAndTheLiftStartsPlay) {
  StartWith(Single);
  Entity shop = GetWorld().NewEntityWith(ShopEvent{});
  StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
  ASSERT_NE(button, nullptr);
  // The button is a 3D object, so the touch is aimed at its projection; only x and y of the result
  // are used.
  Vec3 onScreen = Camera::Main()->WorldToScreenPoint(button->GetTransform().Position());
  finger->Press(Vec2(onScreen));
  finger->Wait(3);
  // The finger is still down after this, so the checks up to the lift describe what the touch
  // alone does.
  Play();
  EXPECT_EQ(engine->FindObjectsOfType<GunUc>().size(), 1u);
  EXPECT_TRUE(button->GunSpawnedState());
  EXPECT_FALSE(GetWorld().IsAlive(shop)) << "the shop closes";
  EXPECT_TRUE(Guns().PreGameStarted());
  for (Rigidbody* piece : button->Object().GetComponentsInChildren<Rigidbody>(true))
    EXPECT_FALSE(piece->IsKinematic()) << piece->Object().Name() << " falls";
  EXPECT_EQ(engine->Find("Text"), nullptr);
  Lift();
  Play();
  ASSERT_TRUE(StepUntil([&] { return Guns().GameStarted(); }, 30)) << "the lift fires the starting shot";
  EXPECT_EQ(engine->Find("Bullet"), nullptr) << "the starting shot spawns no bullet";
}

TEST_F(Gun, AnotherChosenGunIsInHandAtOnceAndTheStartButtonIgnoresTouches) {
  prefs.SetInt("RewardedGun", Queue);
  StartLevel();
  int startRequests = 0;
  Emitter().spawnGunAndStart.AddListener(Emitter().Life(), [&] { ++startRequests; });
  StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
  ASSERT_NE(button, nullptr);
  // Checked before any spawn request or touch, so this gun can only come from the level start.
  EXPECT_EQ(engine->FindObjectsOfType<GunUc>().size(), 1u) << "the chosen gun is equipped before any touch";
  EXPECT_EQ(Guns().CurrentGun().gunName, "Queue");
  EXPECT_TRUE(button->GunSpawnedState());
  Vec3 onScreen = Camera::Main()->WorldToScreenPoint(button->GetTransform().Position());
  finger->Tap(Vec2(onScreen));
  Play();
  Step();
  EXPECT_EQ(startRequests, 0) << "a touch on the button does not start the level from the HUD";
  EXPECT_EQ(engine->FindObjectsOfType<GunUc>().size(), 1u);
}

}  // namespace
}  // namespace shardshot

using namespace shardshot;

// The refusal comes from the constructor, so a gun system without a resolver never gets as far as
// a first shot.
TEST(GunSystemMaking, WithoutAShotResolverIsRefused) {
  EXPECT_THROW(GunSystem(ShotResolver{}), std::invalid_argument);
}

// A saved gun index that names no gun (edited or older store): the first gun, the value kept.
class SavedGun : public Gun, public testing::WithParamInterface<int> {};

TEST_P(SavedGun, OutsideTheGunsSpawnsTheFirstGunAndKeepsTheSavedValue) {
  // Set before StartWith, which starts the level.
  prefs.SetInt("Gun", GetParam());
  StartWith(0);  // nothing lent, so the saved gun is spawned
  Emitter().spawnGun.Invoke();
  Step();
  EXPECT_EQ(engine->FindObjectsOfType<GunUc>().size(), 1u);
  EXPECT_EQ(Emitter()._gunName, "Single");
  EXPECT_EQ(log.Count(fmt::format("the gun index is {}", GetParam())), 1);
  EXPECT_EQ(prefs.GetInt("Gun"), GetParam());
}

// With 6 guns the valid indices are 0 to 5: -4 lies below them, 6 is the first one past the end
// and 999 is far outside.
INSTANTIATE_TEST_SUITE_P(Indices, SavedGun, testing::Values(-4, 6, 999));  // the test content has 6 guns
