// The kick finale played in a real level of the test content: what the path's end holds, the
// power bar, the kick, the landing, the multiplier and the win; and the sword's stage run by the
// same system.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/device/Haptics.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/BonusManager.h"
#include "game/economy/MoneyManager.h"
#include "game/economy/UpgradeManager.h"
#include "game/finales/CameraController.h"
#include "game/finales/EndGameBar.h"
#include "game/finales/EndGameLocationSystem.h"
#include "game/finales/EndGameRagdoll.h"
#include "game/finales/FinaleStage.h"
#include "game/level/CameraData.h"
#include "game/level/EndGameData.h"
#include "game/level/LevelManager.h"
#include "game/screens/EmitterUc.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {
namespace {

using KickEndGame::EndGameRagdoll;
// One frame at 60 frames a second. The expected decay and the bar's length are computed from it,
// so they hold only while a fixture step advances time by this much.
constexpr float kFrame = 1.0f / 60.0f;

// Drives a finale through the stages of a level: Start loads the level with the wanted switches,
// Arrive puts the arrival event into the world, a Step lets the systems see it, and KickWithBar
// goes on to the kick. Start has to come first, as it fills `system`, which KickWithBar and the
// tests read.
class KickFinale : public LevelFixture {
 protected:
  // These managers outlive a test, so what Start and the kick changed is put back here. The last
  // call is made for its side effect: reading the multiplier uses it up and leaves 1 behind.
  ~KickFinale() override {
    AnalyticsManager::Instance()._endGameState = EndGameState::No;
    AnalyticsManager::Instance()._endGameFinale = EndGameFinale::Kick;
    Time::Get().timeScale = 1;
    BonusManager::GetBonusMultiply();
  }

  // Starts a level with the finale switched as asked (set after the level counters are read,
  // before the systems start).
  void Start(EndGameState state, bool rewarded = false, EndGameFinale finale = EndGameFinale::Kick) {
    engine->LoadSceneNow("Level");
    AnalyticsManager::Instance()._endGameState = state;
    AnalyticsManager::Instance()._endGameFinale = finale;
    LevelManager::Instance()._rewarded = rewarded;
    engine->Step();
    system = FindSystem();
    ASSERT_NE(system, nullptr);
  }

  EndGameLocationSystem* FindSystem() const { return Startup().GetEndGameLocationSystem(); }

  // The rig has arrived at the path's end.
  void Arrive() { GetWorld().NewEntityWith(EndGameEvent{}); }

  // Events are components on entities, so the count of a type tells how often it was raised. The
  // win tests rely on a WinEvent staying in the world: it is still counted after 240 more steps.
  template <typename T>
  size_t Count() const { return GetWorld().Count<T>(); }

  Vec3 LastPoint() const { return Level().GetCameraData().cameraPoints.back().position; }
  SceneObject& PowerBar() const { return *engine->FindObjectOfType<EmitterUc>()->progressBar; }
  EndGame::CameraController& FollowCamera() const {
    return *engine->FindWithTag("PlayerCamera")->GetComponent<EndGame::CameraController>();
  }

  // Plays the bar to its end without taps once it holds `value`, and steps until the leg's kick.
  void KickWithBar(float value) {
    // Needs a Start before it, and leaves the time scale at 2 until the giant lands or a test sets
    // it back.
    Arrive();
    Step();
    system->Bar()->SetBarValue(value);
    // The bar decays while live; hold the value through the bar's time by setting it each frame.
    ASSERT_TRUE(StepUntil([&] {
      if (system->BarActive()) system->Bar()->SetBarValue(value);
      return system->Ragdoll()->Kicked();
    }, 600));
  }

  EndGameLocationSystem* system = nullptr;
};

// ---- what the path's end holds ----

struct PlacementCase {
  // The first three fields are the input, `name` for the failure trace; `finale` is the expected
  // outcome, true for a switched-on finale in a level that is not a rewarded one.
  const char* name;
  EndGameState state;
  bool rewarded;
  bool finale;
};

TEST_F(KickFinale, TheFinishStandsAtEveryPathsEndAndTheFinaleOnlyWhereItIsOn) {
  const PlacementCase cases[] = {
      {"ordinary level, finale on", EndGameState::Yes, false, true},
      {"ordinary level, finale off", EndGameState::No, false, false},
      {"rewarded level, finale on", EndGameState::Yes, true, false},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.state, c.rewarded);
    const Vec3 p = LastPoint();
    ASSERT_NE(system->Finish(), nullptr);
    EXPECT_LT(glm::distance(system->Finish()->GetTransform().Position(), p + Vec3(0, -2, 0.5f)), 1e-4f);
    // The raw angles are compared, so -90 would fail here though it is the same turn as 270. The
    // tolerance is wider than for positions because the angles are worked back from a quaternion.
    EXPECT_LT(glm::distance(math::EulerAngles(system->Finish()->GetTransform().Rotation()), Vec3(270, 0, 0)), 1e-2f);
    EXPECT_EQ(system->Enabled(), c.finale);
    EXPECT_EQ(system->Platforms() != nullptr, c.finale);
    EXPECT_EQ(system->Giant() != nullptr, c.finale);
    EXPECT_EQ(system->Leg() != nullptr, c.finale);
    if (c.finale) {
      EXPECT_FALSE(system->Leg()->ActiveSelf()) << "the leg waits hidden";
      EXPECT_LT(glm::distance(system->Giant()->GetTransform().Position(), p + Vec3(0, 0.1f, 8)), 1e-4f);
      EXPECT_EQ(system->Giant()->Name(), "BlueGolem") << "level index 0";
    }
    Arrive();
    // Five frames are about 0.08 s, far inside the bar's three seconds, so even with the finale on
    // no kick has raised a fly event yet.
    Step(5);
    EXPECT_EQ(PowerBar().ActiveSelf(), c.finale) << "the power bar shows only in a finale";
    EXPECT_EQ(Count<EndGameFlyEvent>(), 0u);
  }
}

TEST_F(KickFinale, TheGiantsLookFollowsTheLevelIndex) {
  EndGameData data;
  data.blueGolem.name = "blue";
  data.purpleGolem.name = "purple";
  data.desertGolem.name = "desert";
  data.samuraiGolem.name = "samurai";
  // Pairs on both sides of each change of look: 9 and 10, 24 and 25, 39 and 40. Index 77 lies well
  // past the last change and keeps the last look.
  const std::pair<int, const char*> cases[] = {{0, "blue"},    {9, "blue"},    {10, "purple"}, {24, "purple"},
                                               {25, "desert"}, {39, "desert"}, {40, "samurai"}, {77, "samurai"}};
  for (const auto& [index, look] : cases)
    EXPECT_EQ(EndGameLocationSystem::GolemFor(data, index).name, look) << "level index " << index;
}

// ---- the power bar ----

TEST_F(KickFinale, ThePowerBarClampsDecaysAndTakesTaps) {
  Start(EndGameState::Yes);
  EndGameBar& bar = *system->Bar();
  bar.SetBarValue(-1);
  EXPECT_EQ(bar.BarValue(), 0);
  bar.SetBarValue(3);
  EXPECT_EQ(bar.BarValue(), 1);
  bar.SetBarValue(0);

  Arrive();
  Step();
  ASSERT_TRUE(system->BarActive());
  EXPECT_TRUE(PowerBar().ActiveSelf());
  const int tapsBefore = PlayStats::Current().powerBarTaps;
  finger->Tap(ScreenCentre());
  Step();
  // Exactly 0.2, where decay on top would leave 0.1973: the frame of a tap takes nothing off what
  // that tap adds.
  EXPECT_NEAR(bar.BarValue(), 0.2f, 1e-6f) << "a tap on an empty bar";
  Step();  // the release
  const float v = bar.BarValue();
  EXPECT_NEAR(v, 0.2f * (1 - 0.8f * kFrame), 1e-6f) << "one frame of decay";
  Step(60);
  // A frame keeps 1 - 0.8/60 = 0.98667 of the value, so 60 frames keep about 0.447 of it and
  // 0.1973 falls to about 0.088.
  EXPECT_NEAR(bar.BarValue(), v * std::pow(1 - 0.8f * kFrame, 60.0f), 1e-5f);
  EXPECT_GT(bar.BarValue(), 0) << "geometric: never below 0";

  bar.SetBarValue(1);
  finger->Tap(ScreenCentre());
  Step();
  EXPECT_EQ(bar.BarValue(), 1) << "a tap on a full bar";
  EXPECT_EQ(PlayStats::Current().powerBarTaps, tapsBefore + 2);

  // Taps as fast as a finger goes fill the bar against the decay.
  bar.SetBarValue(0);
  // Thirty taps two frames apart take one second, which still fits in the bar's three. Two frames
  // keep about 0.9735 of the value and a tap adds 0.2, so the bar goes 0.2, 0.395, 0.584, 0.769,
  // 0.948 and is full at the sixth tap. The last release frame takes it to 0.987, above the limit
  // checked.
  for (int i = 0; i < 30; ++i) {
    finger->Tap(ScreenCentre());
    Step(2);
  }
  EXPECT_GT(bar.BarValue(), 0.9f);

}

TEST_F(KickFinale, TheBarsTimeIsRealTimeAndThenTheLegKicksAndTheBarHides) {
  Start(EndGameState::Yes);
  Arrive();
  Step();
  Time::Get().timeScale = 0.25f;  // slow motion does not stretch the bar
  // Counts the frames until the bar ends, or gives -1 if it outlasts 400. Were the bar on scaled
  // time, three seconds at 0.25 would take 720 frames, so the result would be -1 and the check
  // below would fail.
  const int frames = [&] {
    for (int f = 0; f < 400; ++f) {
      if (!system->BarActive()) return f;
      Step();
    }
    return -1;
  }();
  Time::Get().timeScale = 1;
  EXPECT_NEAR(frames * kFrame, 3.0f, 3 * kFrame);
  EXPECT_TRUE(system->Leg()->ActiveSelf());
  EXPECT_FALSE(PowerBar().ActiveSelf());
  EXPECT_TRUE(StepUntil([&] { return system->Ragdoll()->Kicked(); }, 120)) << "the clip's Kicked event";
  EXPECT_EQ(Count<EndGameFlyEvent>(), 1u);
}

TEST(PowerBarNeedle, PointsAt55DegreesWhenEmptyAndMinus55WhenFull) {
  Engine engine;
  SceneObject& gauge = engine.CreateObject("PowerBar");
  SceneObject& needle = engine.CreateObject("Needle");
  needle.GetTransform().SetParent(&gauge.GetTransform());
  auto& bar = gauge.AddComponent<EndGameBar>();
  bar.arrow = MakeRef(&needle.AddComponent<RectTransform>());
  // The angle runs in a straight line from empty to full, 55 - 110 * value, so a half-full bar
  // gives 0.
  const std::pair<float, float> cases[] = {{1, -55}, {0, 55}, {0.5f, 0}};
  for (const auto& [value, degrees] : cases) {
    bar.SetBarValue(value);
    // Two seconds for the needle to swing over. No level system runs here, and the value stays as
    // set meanwhile.
    engine.RunFrames(120);
    const Quat want = math::Euler(0, 0, degrees);
    // q and -q are the same rotation, so the sign of the dot product is dropped. Its size is the
    // cosine of half the angle between the two: above 0.9999 means within about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(needle.GetTransform().LocalRotation(), want)), 0.9999f) << value;
  }
}

// ---- the kick ----

TEST_F(KickFinale, TheKickPushesTheGiantByTheBarsValueOnceAndTheCameraFollowsOnlyAbove0_2) {
  struct Case {
    float bar;
    bool follows;
  };
  const Case cases[] = {{0, false}, {0.2f, false}, {0.25f, true}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    Start(EndGameState::Yes);
    KickWithBar(c.bar);
    EndGameRagdoll& giant = *system->Ragdoll();
    EXPECT_EQ(FollowCamera().Enabled(), c.follows);
    EXPECT_EQ(FollowCamera().target.Get(), &giant.mainBone->GetTransform());
    EXPECT_FLOAT_EQ(Time::Get().timeScale, 2);
    const Vec3 force = EndGameRagdoll::KickForce(c.bar);
    // The 0.15 leaves a push even for an empty bar. At 0.2 the force is 400 * 0.35 = 140 up and
    // 1600 * 0.35 = 560 along z.
    EXPECT_NEAR(force.y, 400 * (c.bar + 0.15f), 1e-3f);
    EXPECT_NEAR(force.z, 1600 * (c.bar + 0.15f), 1e-3f);
    Rigidbody& body = *giant.MainRigidbody();
    EXPECT_FALSE(body.IsKinematic());
    engine->Step();  // the force acts over the next physics step
    const float expected = force.z * Time::Get().fixedDeltaTime / body.Mass();
    EXPECT_NEAR(body.Velocity().z, expected, expected * 0.1f + 0.05f);
    // Asks for a full bar's 1840 along z, so a push that got through would show as a jump in speed
    // after the next step.
    giant.Kick(1);  // a second kick changes nothing
    const float before = body.Velocity().z;
    engine->Step();
    EXPECT_LE(body.Velocity().z, before + 0.05f);
    for (const auto& shard : giant.Shards()) {
      EXPECT_EQ(shard.rigidbody->Object().Layer(), 10) << "the shards are loose debris";
      EXPECT_EQ(shard.rigidbody->GetTransform().Parent(), nullptr);
      EXPECT_FALSE(shard.rigidbody->IsKinematic());
    }
    // The time scale is not part of the scene, so without this the next case would start at 2.
    Time::Get().timeScale = 1;
  }
}

TEST(KickStrength, AtTheEndsOfTheBar) {
  const std::pair<float, Vec3> cases[] = {{0, Vec3(0, 60, 240)}, {1, Vec3(0, 460, 1840)}};
  for (const auto& [bar, force] : cases) EXPECT_LT(glm::distance(EndGameRagdoll::KickForce(bar), force), 1e-3f) << bar;
}

// ---- the landing and the win ----

TEST_F(KickFinale, AWeakKickLandsOnTheNearTargetAndItsMultiplierPaysTheReward) {
  Start(EndGameState::Yes);
  // A copy taken before the kick: the stats can hold counts from earlier play, so the checks below
  // look at the difference.
  const PlayStats before = PlayStats::Current();
  const int money = MoneyManager::GetMoney();
  EmitterUc& emitter = *engine->FindObjectOfType<EmitterUc>();
  const float coefficient = UpgradeManager::GetEarningsCoefficient(emitter._gunName);
  KickWithBar(0);
  EndGameRagdoll& giant = *system->Ragdoll();
  Haptics& haptics = Haptics::Of(*engine);
  ASSERT_TRUE(StepUntil([&] { return giant.completeEventInvoked; }, 300)) << "it lands";
  // This read leaves the multiplier in store, unlike GetBonusMultiply, so the reward further down
  // still finds the 3.
  EXPECT_EQ(BonusManager::StoredBonusMultiply(), 3) << "the X3 target";
  EXPECT_EQ(PlayStats::Current().finaleTargetsHit, before.finaleTargetsHit + 1);
  EXPECT_FLOAT_EQ(Time::Get().timeScale, 1);
  EXPECT_FALSE(giant.GetComponent<CapsuleCollider>()->Enabled());
  for (const auto& body : giant.Rigidbodies()) EXPECT_FALSE(body->IsKinematic()) << "a loose ragdoll";
  Step();
  const int pulses = haptics.Count(HapticStrength::Medium);
  Step(5);
  EXPECT_EQ(haptics.Count(HapticStrength::Medium), pulses) << "the vibration ends with the landing";

  // Three real seconds after the landing the level completes, once.
  EXPECT_EQ(Count<WinEvent>(), 0u);
  ASSERT_TRUE(StepUntil([&] { return Count<WinEvent>() > 0; }, 240));
  EXPECT_EQ(PlayStats::Current().kickFinales, before.kickFinales + 1);
  ASSERT_EQ(PlayStats::Current().finaleMultipliers.size(), before.finaleMultipliers.size() + 1);
  EXPECT_EQ(PlayStats::Current().finaleMultipliers.back(), 3);
  EXPECT_TRUE(StepUntil([&] { return MoneyManager::GetMoney() != money; }, 120));
  // The reward is coefficient * 50 * multiplier with the fraction cut off: a coefficient of 1.25
  // would pay 187, not 187.5.
  EXPECT_EQ(MoneyManager::GetMoney() - money, static_cast<int>(coefficient * 50.0f * 3.0f));
  EXPECT_EQ(BonusManager::StoredBonusMultiply(), 1) << "consumed by the reward";
  EXPECT_EQ(BonusManager::GetBonusMultiply(), 1);

  giant.completeEvent.Invoke();  // a late second completion
  Step(30);
  EXPECT_EQ(Count<WinEvent>(), 1u);
  EXPECT_EQ(PlayStats::Current().kickFinales, before.kickFinales + 1);
}

TEST_F(KickFinale, ALayer16TargetStoresItsMultiplierForOneReward) {
  Start(EndGameState::Yes);
  KickWithBar(0);
  ASSERT_TRUE(StepUntil([&] { return system->Ragdoll()->completeEventInvoked; }, 300));
  // Read in the three seconds between the landing and the win, before the reward can take it. The
  // first read hands out the 3 and puts the store back to 1.
  EXPECT_EQ(BonusManager::GetBonusMultiply(), 3);
  EXPECT_EQ(BonusManager::GetBonusMultiply(), 1);
}

TEST_F(KickFinale, AGiantThatFallsBelowMinus10CompletesAtOnceWithMultiplier1) {
  Start(EndGameState::Yes);
  KickWithBar(0.5f);
  EndGameRagdoll& giant = *system->Ragdoll();
  // Over the edge of the world: no target, no catch volume.
  giant.MainRigidbody()->SetIsKinematic(true);
  // One unit under the limit of -10. The body was made kinematic first, so the physics does not
  // carry it off again.
  giant.GetTransform().SetPosition(Vec3(500, -11, 500));
  const size_t runs = PlayStats::Current().finaleMultipliers.size();
  Step();
  EXPECT_TRUE(giant.completeEventInvoked);
  EXPECT_EQ(Count<WinEvent>(), 1u) << "at once";
  ASSERT_EQ(PlayStats::Current().finaleMultipliers.size(), runs + 1);
  EXPECT_EQ(PlayStats::Current().finaleMultipliers.back(), 1);
  for (int i = 0; i < 3; ++i) giant.completeEvent.Invoke();
  // Four seconds, so a second win that waited the three seconds of a landing would show up too.
  Step(240);
  EXPECT_EQ(Count<WinEvent>(), 1u) << "one win however often the giant completes";
}

TEST_F(KickFinale, TheLandedViewWidensAndSettles0_1RealSecondsLater) {
  Start(EndGameState::Yes);
  EndGame::CameraController& camera = FollowCamera();
  KickWithBar(1);
  ASSERT_TRUE(camera.Enabled());
  EXPECT_EQ(camera.CurrentShift(), camera.shift);
  EXPECT_FLOAT_EQ(camera.CurrentRotation(), camera.rotation);
  Time::Get().timeScale = 2;  // the flight's time scale must not shorten the wait
  camera.BroadView();
  EXPECT_EQ(camera.CurrentShift(), camera.onGroundShift);
  EXPECT_FLOAT_EQ(camera.CurrentRotation(), camera.onGroundKickRotation);
  // Four frames are 0.067 s of real time, still inside the wait; at the time scale of 2 they would
  // already count as 0.133 s. Eight frames, 0.133 s of real time, are past it.
  Step(4);
  EXPECT_FLOAT_EQ(camera.CurrentRotation(), camera.onGroundKickRotation);
  Step(4);
  EXPECT_FLOAT_EQ(camera.CurrentRotation(), camera.onGroundRotation);

  // The follow settles on the giant's bone at the offset and pitch in use (the giant held still).
  Time::Get().timeScale = 1;
  for (const auto& body : system->Ragdoll()->Rigidbodies()) body->SetIsKinematic(true);
  Transform& eye = engine->FindWithTag("MainCamera")->GetTransform();
  eye.SetLocalRotation(math::Euler(0, -8, 0));  // what a walk toward a turned last stop leaves
  Step(300);
  const Vec3 want = camera.target->Position() + camera.CurrentShift();
  EXPECT_LT(glm::distance(camera.GetTransform().Position(), want), 0.05f);
  // The view's pitch, whatever turn the walk left on the camera below the controller.
  const Quat view = eye.Rotation();
  EXPECT_GT(std::abs(glm::dot(view, math::Euler(camera.onGroundRotation, 0, 0))), 0.9999f);
}

// ---- the sword's stage ----

TEST_F(KickFinale, TheSwordsStageBeginsOnArrivalIsFollowedAndWinsWhenComplete) {
  Start(EndGameState::Yes, false, EndGameFinale::Sword);
  EXPECT_EQ(system->Giant(), nullptr);
  EXPECT_EQ(system->Platforms(), nullptr);
  EXPECT_EQ(system->Leg(), nullptr);
  ASSERT_NE(system->Stage(), nullptr);
  EXPECT_LT(glm::distance(system->Stage()->GetTransform().Position(), LastPoint() + Vec3(0, 1, 6)), 1e-4f);
  auto& stage = *system->Stage()->GetComponent<EndGame::FinaleStage>();
  EXPECT_FALSE(stage.Begun());
  const PlayStats before = PlayStats::Current();

  Arrive();
  Step();
  EXPECT_TRUE(stage.Begun());
  EXPECT_FALSE(PowerBar().ActiveSelf()) << "no power bar";
  // Here the fly event comes with the arrival; in the kick finale it comes with the kick.
  EXPECT_EQ(Count<EndGameFlyEvent>(), 1u);
  EndGame::CameraController& camera = FollowCamera();
  EXPECT_TRUE(camera.Enabled());
  EXPECT_EQ(camera.target.Get(), stage.cameraTarget.Get());
  EXPECT_EQ(camera.CurrentShift(), stage.cameraShift);
  EXPECT_FLOAT_EQ(camera.CurrentRotation(), stage.cameraRotation);

  stage.Complete();
  // The win follows in the next step, without the wait that a landed giant gets.
  Step();
  EXPECT_EQ(Count<WinEvent>(), 1u);
  EXPECT_EQ(PlayStats::Current().swordFinales, before.swordFinales + 1);
  EXPECT_EQ(PlayStats::Current().kickFinales, before.kickFinales);
}

}  // namespace
}  // namespace shardshot
