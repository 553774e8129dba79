// Sound effects: which clip each operation plays, the shot sound of the equipped gun, the
// footsteps source, the delayed key sound and the diagnostic lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "game/services/SettingsSwitches.h"
#include "game/services/SoundManager.h"

using namespace shardshot;

namespace {

using Clips = std::vector<std::string>;

// A headless engine with the silent audio device, so clips resolve and voices can be counted.
// The store is declared first so it outlives the engine, which flushes it when it shuts down.
class SoundTest : public testing::Test {
 protected:
  // The store is attached before a manager can be made, because a manager takes the saved gun from
  // it on waking.
  SoundTest() {
    engine.SetPrefs(&prefs);
    engine.AddModule(std::make_unique<AudioModule>(AudioOutput::Null));
  }
  Mixer& GetMixer() { return engine.GetModule<AudioModule>()->GetMixer(); }
  /// Clips sounding now, sorted.
  Clips Sounding() {
    // Sorting frees the comparisons from the mixer's order, but duplicates stay. An expected list
    // therefore has to be alphabetical, with one entry for each voice.
    Clips names = GetMixer().SoundingClipNames();
    std::sort(names.begin(), names.end());
    return names;
  }
  int CountSounding(const std::string& clip) {
    Clips names = GetMixer().SoundingClipNames();
    return static_cast<int>(std::count(names.begin(), names.end(), clip));
  }
  /// The scene's manager, created on demand as the game does, past its first frame.
  SoundManager& Manager() {
    SoundManager& m = SoundManager::Instance();
    engine.Step();
    return m;
  }
  /// A manager whose authored fields are set before it wakes, as a template would.
  SoundManager& AuthoredManager(const std::function<void(SoundManager&)>& author) {
    SceneObject& o = engine.CreateObject("Sounds");
    // On an active object the component would wake as soon as it is added, before author has run.
    // Held inactive, it wakes at SetActive(true) with its fields in place. No frame is stepped
    // here, so a caller that needs the first frame past must step it.
    o.SetActive(false);
    SoundManager& m = o.AddComponent<SoundManager>();
    author(m);
    o.SetActive(true);
    return m;
  }

  PrefsStore prefs{":memory:"};
  Engine engine;
};

TEST_F(SoundTest, NothingSoundsUntilAskedTheFootstepsIncluded) {
  Manager();
  engine.RunFrames(3);
  EXPECT_EQ(Sounding(), Clips{});
}

struct ShotCase {
  const char* name;
  int rewardedGun;  // saved choice when the manager wakes
  int changedTo;    // ChangeGunIndex afterwards; -1 for none
  const char* clip;
};
std::ostream& operator<<(std::ostream& os, const ShotCase& c) { return os << c.name; }

// SoundTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShotSound : public SoundTest, public testing::WithParamInterface<ShotCase> {};

TEST_P(ShotSound, IsTheCrossbowOnlyForGunSix) {
  const ShotCase& c = GetParam();
  // Has to be saved before Manager() creates the manager, which reads it on waking. Saving it
  // later would leave the default gun in use.
  prefs.SetInt("RewardedGun", c.rewardedGun);
  SoundManager& m = Manager();
  if (c.changedTo >= 0) m.ChangeGunIndex(c.changedTo);
  m.PlayShot();
  EXPECT_EQ(Sounding(), Clips{c.clip});
}

// Guns 5 and 7 lie on either side of 6, so a comparison such as "6 or more" would fail here. The
// two changed cases switch to the crossbow and away from it, showing that ChangeGunIndex overrides
// the saved choice.
INSTANTIATE_TEST_SUITE_P(Cases, ShotSound,
                         testing::Values(ShotCase{"DefaultGun", 0, -1, "shotgun_shot"},
                                         ShotCase{"SavedGunSix", 6, -1, "crossbow_shot"},
                                         ShotCase{"SavedGunFive", 5, -1, "shotgun_shot"},
                                         ShotCase{"SavedGunSeven", 7, -1, "shotgun_shot"},
                                         ShotCase{"ChangedToSix", 0, 6, "crossbow_shot"},
                                         ShotCase{"ChangedFromSixToZero", 6, 0, "shotgun_shot"}),
                         [](const auto& i) { return std::string(i.param.name); });

// Every other operation: the clips it starts and the line it writes in debug mode.
struct PlayCase {
  const char* name;
  std::function<void(SoundManager&)> play;
  // In sorted order, because it is compared with Sounding().
  Clips clips;
  const char* line;  // empty: none
};
std::ostream& operator<<(std::ostream& os, const PlayCase& c) { return os << c.name; }

class PlaySound : public SoundTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlaySound, StartsItsClipsAtOnce) {
  const PlayCase& c = GetParam();
  // Capturing starts before the manager is created, so a line written on waking would be counted
  // too.
  LogCapture log;
  c.play(Manager());
  // No frame is stepped after the call, so the clips have to start inside it.
  EXPECT_EQ(Sounding(), c.clips);
  EXPECT_EQ(log.Count("SOUND MANAGER"), 0);  // quiet unless debugging
}

TEST_P(PlaySound, WritesItsLineOnlyWhenDebugging) {
  const PlayCase& c = GetParam();
  SoundManager& m = AuthoredManager([](SoundManager& s) { s.debug = true; });
  engine.Step();
  // Capturing starts only now because waking in debug mode writes a line with the gun index, which
  // would spoil the count of one below.
  LogCapture log;
  c.play(m);
  EXPECT_EQ(Sounding(), c.clips);
  // An empty line marks the operations that write nothing even in debug mode, here the cannon shot
  // and the instant key.
  if (*c.line) {
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, c.line);
  } else {
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaySound,
    testing::Values(
        PlayCase{"Shot", [](SoundManager& m) { m.PlayShot(); }, {"shotgun_shot"}, "SOUND MANAGER: Play Shot [0]"},
        PlayCase{"Pump1", [](SoundManager& m) { m.PlayPump1(); }, {"pump_1"}, "SOUND MANAGER: Play Pump 1"},
        PlayCase{"Pump2", [](SoundManager& m) { m.PlayPump2(); }, {"pump_2"}, "SOUND MANAGER: Play Pump 2"},
        PlayCase{"Kill", [](SoundManager& m) { m.PlayKill(); }, {"kill"}, "SOUND MANAGER: Play Kill"},
        PlayCase{"Rocks", [](SoundManager& m) { m.PlayRocks(); }, {"rocks_1", "rocks_2"}, "SOUND MANAGER: Play Rocks"},
        PlayCase{"Win", [](SoundManager& m) { m.PlayWin(); }, {"win"}, "SOUND MANAGER: Play Win"},
        PlayCase{"Steps", [](SoundManager& m) { m.PlaySteps(); }, {"steps"}, "SOUND MANAGER: Play Steps"},
        PlayCase{"CannonShot", [](SoundManager& m) { m.PlayCannonShot(); }, {"cannon_shot"}, ""},
        PlayCase{"KeyInstant", [](SoundManager& m) { m.PlayKey(true); }, {"key"}, ""}),
    [](const auto& i) { return std::string(i.param.name); });

// Two kills stay two voices even with other sounds started between them. A single source restarted
// for each clip would leave only the last one sounding.
TEST_F(SoundTest, OneShotsOverlapInsteadOfCuttingEachOtherOff) {
  SoundManager& m = Manager();
  m.PlayKill();
  m.PlayShot();
  m.PlayKill();
  m.PlayRocks();
  EXPECT_EQ(Sounding(), (Clips{"kill", "kill", "rocks_1", "rocks_2", "shotgun_shot"}));
}

TEST_F(SoundTest, FootstepsRestartAndStopOnTheirOwnSource) {
  SoundManager& m = AuthoredManager([](SoundManager& s) { s.debug = true; });
  engine.Step();
  m.PlaySteps();
  m.PlayKill();
  // Some frames pass so that the second PlaySteps meets a walk already under way.
  engine.RunFrames(5);
  m.PlaySteps();  // starts over rather than adding a second walk
  EXPECT_EQ(CountSounding("steps"), 1);
  LogCapture log;
  m.StopSteps();
  EXPECT_EQ(Sounding(), Clips{"kill"});  // the one-shots go on
  EXPECT_TRUE(log.Contains("SOUND MANAGER: Stop Steps"));
}

// Three requests made in the same frame are kept apart: each has its own half second and its own
// voice. One shared timer would give a single sound instead of three.
TEST_F(SoundTest, DelayedKeySoundsPlayHalfASecondLaterOncePerRequest) {
  SoundManager& m = AuthoredManager([](SoundManager& s) { s.debug = true; });
  engine.RunFrames(2);
  LogCapture log;
  // Game time is read, since the delay runs on it and not on the wall clock.
  const float requested = Time::Get().time;
  m.PlayKey(false);
  m.PlayKey(false);
  m.PlayKey(false);
  EXPECT_EQ(CountSounding("key"), 0);
  float playedAt = -1;
  // Ends on the first frame in which the key sounds, or after 60 frames, which is one second of
  // headless time.
  for (int frame = 0; frame < 60 && playedAt < 0; ++frame) {
    engine.Step();
    if (CountSounding("key") > 0) playedAt = Time::Get().time;
  }
  ASSERT_GE(playedAt, 0) << "no key sound within a second";
  EXPECT_NEAR(playedAt - requested, 0.5f, Time::kHeadlessFrame);
  // The check above allows a frame on either side of 0.5; this one closes the early side. Together
  // they accept from 0.4999 to about 0.5167 seconds.
  EXPECT_GE(playedAt - requested, 0.5f - 1e-4f);
  EXPECT_EQ(CountSounding("key"), 3);
  EXPECT_EQ(log.Count("Play key sound"), 3);
  // Another second passes to show that a request, once played, does not fire again.
  engine.RunFrames(60);
  EXPECT_EQ(log.Count("Play key sound"), 3);
}

TEST_F(SoundTest, TheDelayedKeySoundWaitsForGameTime) {
  SoundManager& m = Manager();
  // Game time is stopped before the request, so 60 frames go by without any of the delay being
  // used up.
  engine.GetTime().timeScale = 0;
  m.PlayKey(false);
  engine.RunFrames(60);
  EXPECT_EQ(CountSounding("key"), 0);
  engine.GetTime().timeScale = 1;
  int frames = 0;
  // Counts frames from the moment time runs again. Had the stopped frames counted, the key would
  // sound at once and the count would fall far below 30.
  while (CountSounding("key") == 0 && frames < 60) {
    engine.Step();
    ++frames;
  }
  // 0.5 s of game time once the game runs again (frame times add up in single precision)
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
}

TEST_F(SoundTest, ASoundAskedForBeforeTheFirstFramePlays) {
  SoundManager::Instance().PlayKill();
  // No frame has run yet, so the manager has to have its sources ready on demand. The step that
  // follows must not add them a second time.
  EXPECT_EQ(Sounding(), Clips{"kill"});
  engine.Step();
  SoundManager::Instance().PlaySteps();
  EXPECT_EQ(Sounding(), (Clips{"kill", "steps"}));
  // One source serves the one-shots and the other the footsteps.
  EXPECT_EQ(engine.FindObjectsOfType<AudioSource>().size(), 2u);  // sources are added once
}

TEST_F(SoundTest, WakingRecordsTheInstanceAndLogsTheGunInDebugMode) {
  prefs.SetInt("RewardedGun", 6);
  // In place before the manager exists, because the gun line is written while it wakes, with no
  // Step in this test.
  LogCapture log;
  SoundManager& m = AuthoredManager([](SoundManager& s) { s.debug = true; });
  EXPECT_EQ(&SoundManager::Instance(), &m);
  EXPECT_TRUE(log.Contains("GUN INDEX: 6"));
}

TEST_F(SoundTest, EveryClipAndTheDebugSwitchCanBeAuthored) {
  // Each clip gets a name other than its default, so a key that was ignored would show in what
  // sounds.
  nlohmann::json authored = {{"shotgunShoot", "kill"}, {"crossbowShoot", "kill"}, {"rocks", "win"},
                             {"rocks2", "win"},       {"steps", "key"},          {"kill", "win"},
                             {"win", "key"},          {"pump1", "key"},          {"pump2", "key"},
                             {"key", "win"},          {"cannonShoot", "win"},    {"debug", true}};
  // The names are read in before the manager wakes, as they would be from a scene's content.
  SoundManager& m = AuthoredManager([&](SoundManager& s) {
    ContentErrors errors;
    Fields f(authored, "content/scenes/Level.json", "objects[3]", errors);
    s.Describe(f);
    EXPECT_TRUE(f.Finish()) << (errors.Empty() ? "" : errors.Messages()[0]);
  });
  engine.Step();
  EXPECT_TRUE(m.debug);
  m.PlayShot();
  m.PlaySteps();
  m.PlayRocks();
  // The shot gives kill, the steps give key, and the rocks give win twice, once for each of their
  // two clips.
  EXPECT_EQ(Sounding(), (Clips{"key", "kill", "win", "win"}));
}

TEST_F(SoundTest, AClipNameThatIsNoSoundIsReportedAndStaysSilent) {
  LogCapture log;
  SoundManager& m = AuthoredManager([](SoundManager& s) { s.kill = "no_such_sound"; });
  engine.Step();
  // Field and wrong name must stand in the same error line, so that an author can tell which entry
  // to correct.
  bool reported = std::any_of(log.Lines().begin(), log.Lines().end(), [](const LogLine& l) {
    return l.level == LogLevel::Error && l.text.find("kill") != std::string::npos &&
           l.text.find("no_such_sound") != std::string::npos;
  });
  EXPECT_TRUE(reported);
  // The unresolved clip makes PlayKill do nothing, while the other clips of the same manager still
  // play.
  m.PlayKill();
  m.PlayWin();
  EXPECT_EQ(Sounding(), Clips{"win"});
}

// Stands outside the fixture because SoundTest always adds an AudioModule, and here there must be
// none.
TEST(SoundWithoutAudio, AnEngineWithoutSoundStaysSilentWithoutErrors) {
  PrefsStore prefs(":memory:");
  Engine engine;
  engine.SetPrefs(&prefs);
  LogCapture log;
  SoundManager& m = SoundManager::Instance();
  engine.Step();
  m.PlayShot();
  m.PlaySteps();
  m.PlayKey(false);
  // 40 frames are about 0.67 seconds, long enough for the delayed key to come due without a mixer.
  engine.RunFrames(40);
  // Relies on the log levels being ordered by severity: anything below Warning is allowed.
  for (const LogLine& l : log.Lines()) EXPECT_LT(l.level, LogLevel::Warning) << l.text;
}

// A land's two loops: silent while the sound switch is off, started again when it comes back on,
// stopped with everything else, and a loop name the bank lacks reported with the land it is for.
TEST_F(SoundTest, TheLandsLoopsFollowTheSoundSwitchAndAMissingLoopIsNamed) {
  SoundManager& m = Manager();
  SettingsSwitches::SetSoundOn(false);
  m.PlayLandLoops("Snow", "music_snow", "ambience_snow");
  engine.Step();
  EXPECT_EQ(Sounding(), Clips{});
  // The land is remembered although nothing sounds. ResumeLandLoops takes no names, so it can only
  // start what this silent call left behind.
  EXPECT_EQ(m.Land(), "Snow");
  SettingsSwitches::SetSoundOn(true);
  m.ResumeLandLoops();
  EXPECT_EQ(Sounding(), (Clips{"ambience_snow", "music_snow"}));
  m.PlayKill();
  EXPECT_EQ(Sounding(), (Clips{"ambience_snow", "kill", "music_snow"})) << "effects play over the loops";
  // Silence stops the loops as well as the one-shots, so what sounds at the end can only come from
  // the call for Nowhere.
  m.Silence();
  EXPECT_EQ(Sounding(), Clips{});

  LogCapture log;
  m.PlayLandLoops("Nowhere", "music_nowhere", "");
  EXPECT_TRUE(log.Contains("the land Nowhere has no loop named 'music_nowhere'"));
  EXPECT_EQ(Sounding(), Clips{});
}

}  // namespace
