// What the player sees and hears besides the rules, on a real level: the red edge glow as the
// nearest enemy closes in (and gone while a screen covers the level), the hit marker on a shot
// that reaches an enemy but not on one that misses, the dust where a shot lands on bare scenery
// but not on an enemy, the land's music and ambience chosen by the level's environment and
// silenced by the sound switch, and a click for every press on a button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/DangerGlowUc.h"
#include "game/level/ShowEnvironmentUc.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/player/StartButtonUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/HitMarkerUc.h"
#include "game/screens/PerfectHit.h"
#include "game/screens/SettingsPanelUc.h"
#include "game/services/PlayStats.h"
#include "game/services/SettingsSwitches.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/enemies/EnemyTestBed.h"

namespace shardshot {
namespace {

class Feedback : public EnemyTestBed {
 protected:
  // Play starts the way a player starts it with the starter gun: a shot at the 3D start button.
  // The shop closes on the next frame, so no screen covers the level.
  void Play() {
    Startup().emitterUc->spawnGun.Invoke();
    Step();
    StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
    ASSERT_NE(button, nullptr);
    ShotHit shot;
    shot.hitObject = button->Object().GetRef();
    shot.hit.point = button->GetTransform().Position();
    shot.distance = 5;
    shot.gun = MakeRef(engine->FindObjectOfType<GunUc>());
    ShotResolution::Resolve(Guns(), shot);
    Step(2);
    ASSERT_TRUE(Guns().GameStarted());
    ASSERT_FALSE(Startup().emitterUc->ScreenShown());
    // The rig walks to its first stop; the enemies are placed where it stands.
    for (int i = 0; i < 60; ++i) {
      const Vec3 was = PlayerPosition();
      Step(10);
      if (glm::distance(was, PlayerPosition()) < 1e-4f) break;
    }
  }
  Vec3 PlayerPosition() const { return engine->FindWithTag("Player")->GetTransform().Position(); }
  // An enemy standing still `distance` in front of the player, pooled as the level pools its
  // enemies (the glow has had the time to see it) and then switched on.
  EnemyUc& EnemyAt(float distance) {
    EnemyUc& enemy = MakeEnemy(PlayerPosition() + Vec3(0, 0, distance));
    enemy.stayPut = true;
    BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 3, 200);
    part.Object().SetTag("Enemy");
    Step(DangerGlowUc::RefreshFrames + 1);
    Activate(enemy);
    return enemy;
  }
  DangerGlowUc& Glow() {
    DangerGlowUc* glow = engine->FindObjectOfType<DangerGlowUc>();
    EXPECT_NE(glow, nullptr) << "the HUD holds the glow";
    return *glow;
  }
  float GlowAlpha() { return Glow().image->GetColor().w; }
  ShotHit HitOn(SceneObject& target) {
    ShotHit shot;
    shot.hitObject = target.GetRef();
    shot.hit.point = target.GetTransform().Position();
    shot.hit.normal = Vec3(0, 0, -1);
    shot.ray = Ray{PlayerPosition(), Vec3(0, 0, 1)};
    shot.distance = 10;
    shot.gun = MakeRef(engine->FindObjectOfType<GunUc>());
    return shot;
  }
  SceneObject& Scenery(const std::string& name, Vec3 at) {
    SceneObject& rock = engine->CreateObject(name);
    rock.GetTransform().SetPosition(at);
    rock.AddComponent<BoxCollider>();
    return rock;
  }
};

TEST_F(Feedback, TheGlowGrowsAsTheNearestEnemyClosesInAndIsFullWhereItReachesThePlayer) {
  // From 6 units, full at the 2 units where an enemy reaches the player.
  const std::pair<float, float> cases[] = {{20, 0}, {6.5f, 0}, {6, 0}, {5, 0.25f}, {4, 0.5f},
                                           {3, 0.75f}, {2, 1},   {1, 1}, {0, 1}};
  for (auto [distance, strength] : cases) EXPECT_FLOAT_EQ(Glow().StrengthAt(distance), strength) << distance;

  Play();
  EXPECT_EQ(Glow().Strength(), 0) << "no enemy near at the start";
  const int glows = PlayStats::Current().dangerGlows;
  EnemyUc& far = EnemyAt(4.5f);
  EnemyUc& nearest = EnemyAt(3);
  EXPECT_NEAR(Glow().NearestEnemyDistance(), 3, 0.01f);
  // It fades in over a few frames rather than jumping, then holds at the nearest one's strength.
  Step();
  EXPECT_GT(Glow().Strength(), 0);
  EXPECT_LT(Glow().Strength(), 0.75f);
  Step(60);
  EXPECT_FLOAT_EQ(Glow().Strength(), 0.75f);
  EXPECT_FLOAT_EQ(GlowAlpha(), 0.75f) << "the image shows it";
  EXPECT_EQ(PlayStats::Current().dangerGlows, glows + 1) << "it came on once";

  // A dead enemy no longer counts; the glow eases down to the one still living.
  nearest.Destroy();
  Step(2);
  EXPECT_GT(Glow().Strength(), 0.375f);
  Step(60);
  EXPECT_FLOAT_EQ(Glow().Strength(), 0.375f);
  engine->Destroy(far.Object());
  Step(60);
  EXPECT_EQ(Glow().Strength(), 0);
  EXPECT_EQ(GlowAlpha(), 0);
  EnemyAt(2.5f);
  Step(60);
  EXPECT_EQ(PlayStats::Current().dangerGlows, glows + 2) << "a second enemy closing in brings it back";
}

TEST_F(Feedback, TheGlowIsGoneAtOnceWhileAScreenCoversTheLevelAndAfterTheLevelIsComplete) {
  EnemyUc& early = EnemyAt(2.2f);
  Step(60);
  EXPECT_EQ(Glow().Strength(), 0) << "the pre-game shop covers the level";
  engine->Destroy(early.Object());
  Play();
  EnemyAt(2.2f);
  Step(60);
  ASSERT_GT(Glow().Strength(), 0.9f);
  EmitterUc& hub = *Startup().emitterUc;
  for (Ref<SceneObject>* screen : {&hub.loseParent, &hub.hostagePanel, &hub.bombPanel, &hub.completeParent}) {
    SCOPED_TRACE((*screen)->Name());
    (*screen)->SetActive(true);
    Step();
    EXPECT_EQ(Glow().Strength(), 0);
    EXPECT_EQ(GlowAlpha(), 0);
    (*screen)->SetActive(false);
    Step(60);
    EXPECT_GT(Glow().Strength(), 0.9f) << "back once the screen goes";
  }
  hub._completeScreen = true;
  Step();
  EXPECT_EQ(Glow().Strength(), 0) << "the level is over";
}

TEST_F(Feedback, AShotThatReachesAnEnemyFlashesTheHitMarkerAndOneThatLandsOnSceneryRaisesDust) {
  Play();
  HitMarkerUc* marker = engine->FindObjectOfType<HitMarkerUc>();
  ASSERT_NE(marker, nullptr) << "the reticle holds the hit marker";
  const PlayStats before = PlayStats::Current();
  const int puffs = CountObjects("Puff");

  EnemyUc& enemy = EnemyAt(8);
  SceneObject& part = enemy.GetTransform().Find("Chest")->Object();
  ShotResolution::Resolve(Guns(), HitOn(part));
  EXPECT_GT(marker->Shown(), 0.9f);
  EXPECT_GT(marker->image->GetColor().w, 0.9f);
  EXPECT_FALSE(marker->Strong());
  EXPECT_EQ(CountObjects("Puff"), puffs) << "no dust on an enemy";
  // An untagged piece of an enemy (its model) is no scenery either.
  ShotResolution::Resolve(Guns(), HitOn(enemy.GetTransform().Find("Model")->Object()));
  EXPECT_EQ(CountObjects("Puff"), puffs);
  Step(30);
  EXPECT_EQ(marker->Shown(), 0) << "a flash, gone within half a second";
  EXPECT_EQ(marker->image->GetColor().w, 0);

  SceneObject& rock = Scenery("Rock", PlayerPosition() + Vec3(1, 0, 12));
  ShotResolution::Resolve(Guns(), HitOn(rock));
  EXPECT_EQ(marker->Shown(), 0) << "a miss shows no hit";
  EXPECT_EQ(CountObjects("Puff"), puffs + 1);
  Step();
  EXPECT_EQ(PlayStats::Current().hitMarkers, before.hitMarkers + 1);
  EXPECT_EQ(PlayStats::Current().missPuffs, before.missPuffs + 1);
  // A prop that reacts to the shot raises no dust.
  SceneObject& box = Scenery("Box", PlayerPosition() + Vec3(-1, 0, 12));
  box.SetTag("Box");
  ShotResolution::Resolve(Guns(), HitOn(box));
  EXPECT_EQ(PlayStats::Current().missPuffs, before.missPuffs + 1);
  Step(60);
  EXPECT_EQ(CountObjects("Puff"), puffs) << "the dust settles and is gone";
}

TEST_F(Feedback, AHeadshotFlashesTheStrongMarkerThatTheBodyHitAfterItDoesNotCutShort) {
  Play();
  HitMarkerUc& marker = *engine->FindObjectOfType<HitMarkerUc>();
  const int strong = PlayStats::Current().strongHitMarkers;
  PerfectHit::Instance().Animate(true);
  marker.Flash(false);
  EXPECT_TRUE(marker.Strong());
  EXPECT_GT(marker.image->GetTransform().LocalScale().x, 1.0f) << "bigger";
  EXPECT_EQ(PlayStats::Current().strongHitMarkers, strong + 1);
  Step(Frames(marker.showTime) + 2);
  EXPECT_TRUE(marker.Strong()) << "it lasts longer than an ordinary one";
  Step(Frames(marker.strongShowTime));
  EXPECT_EQ(marker.Shown(), 0);
  marker.Flash(false);
  EXPECT_FALSE(marker.Strong());
  EXPECT_EQ(marker.image->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(Feedback, BeforePlayStartsAShotAtSceneryRaisesNoDust) {
  SceneObject& rock = Scenery("Rock", PlayerPosition() + Vec3(1, 0, 12));
  const int puffs = CountObjects("Puff");
  ShotResolution::Resolve(Guns(), HitOn(rock));
  EXPECT_EQ(CountObjects("Puff"), puffs);
}

// The land of each level, as the environment switcher picks it, names its own two loops.
TEST_F(Feedback, EachLandHasItsOwnMusicAndAmbienceChosenByTheLevelsEnvironment) {
  const ShowEnvironmentUc* environments = engine->FindObjectOfType<ShowEnvironmentUc>(true);
  ASSERT_NE(environments, nullptr);
  struct Case {
    int levelIndex;
    bool rewarded;
    const char* land;
  };
  const Case cases[] = {{0, false, "Meadow"}, {9, false, "Meadow"},  {10, false, "Autumn"}, {24, false, "Autumn"},
                        {25, false, "Desert"}, {39, false, "Desert"}, {40, false, "Snow"},   {44, false, "Snow"},
                        {3, true, "Daemon"},   {30, true, "Daemon"}};
  LevelManager& level = Level();
  const int index = level._levelIndex;
  const bool rewarded = level._rewarded;
  std::vector<std::string> musics;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelIndex);
    level._levelIndex = c.levelIndex;
    level._rewarded = c.rewarded;
    const ShowEnvironmentUc::LevelStruct* land = environments->ChosenEnvironment();
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->name, c.land);
    std::string lower = c.land;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(land->music, "music_" + lower);
    EXPECT_EQ(land->ambience, "ambience_" + lower);
    if (std::find(musics.begin(), musics.end(), land->music) == musics.end()) musics.push_back(land->music);
  }
  EXPECT_EQ(musics.size(), 5u) << "five lands, five tunes";
  level._levelIndex = index;
  level._rewarded = rewarded;
}

class LandSounds : public Feedback {
 protected:
  std::vector<std::string> Sounding() const {
    return engine->GetModule<AudioModule>()->GetMixer().SoundingClipNames();
  }
  bool IsSounding(const std::string& clip) const {
    const auto names = Sounding();
    return std::find(names.begin(), names.end(), clip) != names.end();
  }
  SettingsPanelUc& Panel() { return *engine->FindObjectOfType<SettingsPanelUc>(true); }
  // A press and release on a button through the pointer, as the player taps it.
  void Tap(Vec2 at) {
    finger->Press(at);
    finger->Wait(2);
    finger->Release(at);
    finger->Wait(1);
    ASSERT_TRUE(StepUntil([&] { return finger->Idle(); }));
  }
  static Vec2 CentreOf(const Ref<Button>& button) {
    return button->Object().GetComponent<RectTransform>()->ScreenRect().Center();
  }
};

TEST_F(LandSounds, TheLevelsLandLoopsQuietlyUnderTheEffectsAndTheSoundSwitchSilencesAndResumesIt) {
  // The booted level plays in the first land.
  SoundManager& sounds = SoundManager::Instance();
  EXPECT_EQ(sounds.Land(), "Meadow");
  EXPECT_TRUE(IsSounding("music_meadow"));
  EXPECT_TRUE(IsSounding("ambience_meadow"));
  EXPECT_LT(sounds.musicVolume, 0.5f) << "under the effects, which play at full volume";
  EXPECT_LT(sounds.ambienceVolume, 0.5f);
  // A loop outlasts its clip: it is still going after a whole pass of the music.
  const float length = engine->GetModule<AudioModule>()->Sounds().Find("music_meadow")->Length();
  Step(static_cast<int>(length * 60) + 30);
  EXPECT_TRUE(IsSounding("music_meadow"));

  const int starts = PlayStats::Current().musicStarts;
  Panel().Open(false);
  Step();
  Tap(CentreOf(Panel().soundButton));
  ASSERT_FALSE(SettingsSwitches::IsSoundOn());
  EXPECT_FALSE(IsSounding("music_meadow"));
  EXPECT_FALSE(IsSounding("ambience_meadow"));
  sounds.ResumeLandLoops();  // asked for while sound is off: still silent
  Step(5);
  EXPECT_FALSE(IsSounding("music_meadow"));
  EXPECT_EQ(PlayStats::Current().musicStarts, starts);

  Tap(CentreOf(Panel().soundButton));
  ASSERT_TRUE(SettingsSwitches::IsSoundOn());
  EXPECT_TRUE(IsSounding("music_meadow")) << "sound back on: the land plays again";
  EXPECT_TRUE(IsSounding("ambience_meadow"));
  EXPECT_EQ(PlayStats::Current().musicStarts, starts + 1);
  EXPECT_EQ(PlayStats::Current().musicByLand["Meadow"].music, "music_meadow");
}

TEST_F(LandSounds, EveryPressOnAButtonClicksOnceAndAPressOnTheLevelDoesNot) {
  Panel().Open(false);
  Step();
  const int taps = PlayStats::Current().uiTaps;
  Tap(CentreOf(Panel().vibrationButton));
  EXPECT_EQ(PlayStats::Current().uiTaps, taps + 1);
  EXPECT_TRUE(IsSounding("ui_tap"));
  Tap(CentreOf(Panel().closeButton));
  EXPECT_EQ(PlayStats::Current().uiTaps, taps + 2) << "any button, one hook";
  Step(30);
  EXPECT_FALSE(IsSounding("ui_tap")) << "a short click";
  // A press on the open level (the touch zone) and one on a button switched off make no click.
  Tap(Vec2(20, ScreenCentre().y));
  Panel().Open(false);
  Step();
  Panel().rateButton->SetInteractable(false);
  Tap(CentreOf(Panel().rateButton));
  EXPECT_EQ(PlayStats::Current().uiTaps, taps + 2);
  EXPECT_FALSE(IsSounding("ui_tap"));
}

}  // namespace
}  // namespace shardshot
