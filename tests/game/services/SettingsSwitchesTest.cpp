// The player's sound and vibration switches: off silences every sound of the sound manager and
// stops the phone's pulses, a switch survives a restart, and a damaged stored value is reported
// with its key and reads as on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/Haptics.h"
#include "game/base/StoredKeys.h"
#include "game/services/SettingsSwitches.h"
#include "game/services/SoundManager.h"
#include "game/services/TremblingManager.h"

using namespace shardshot;
namespace fs = std::filesystem;

namespace {

// A headless engine with the silent audio device and its own haptics, on a store of `path`.
struct SwitchRun {
  explicit SwitchRun(const std::string& path = ":memory:") : prefs(path) {
    engine.SetPrefs(&prefs);
    engine.AddModule(std::make_unique<AudioModule>(AudioOutput::Null));
    engine.AddModule(std::make_unique<DeviceModule>(720, 1280));
  }
  int Voices() { return engine.GetModule<AudioModule>()->GetMixer().SoundingVoiceCount(); }
  Haptics& Pulses() { return Haptics::Of(engine); }
  // A level scene's managers waking, past their first frame.
  void WakeManagers() {
    SceneObject& managers = engine.CreateObject("Managers");
    managers.AddComponent<SoundManager>();
    managers.AddComponent<TremblingManager>();
    engine.Step();
  }
  // Every kind of sound the manager makes.
  void PlayEverything() {
    SoundManager& sounds = SoundManager::Instance();
    sounds.PlayShot();
    sounds.PlayPump1();
    sounds.PlayKill();
    sounds.PlayRocks();
    sounds.PlayKey(true);
    sounds.PlaySteps();
    sounds.PlayWin();
    sounds.PlayCannonShot();
  }
  // Impacts as a shot and an enemy's ground shake give them.
  void Impacts() {
    Pulses().Pulse(HapticStrength::Heavy);
    Pulses().Pulse(HapticStrength::Light);
  }

  PrefsStore prefs;
  Engine engine;
  LogCapture log;
};

struct StoredCase {
  const char* name;
  std::optional<int> stored;  // the saved value; none: never saved
  bool on;                    // how it plays
  bool reported;              // a message about damaged progress
};
std::ostream& operator<<(std::ostream& os, const StoredCase& c) { return os << c.name; }

const StoredCase kStoredCases[] = {
    {"NeverSaved", std::nullopt, true, false},
    {"On", 1, true, false},
    {"Off", 0, false, false},
    {"Damaged", 7, true, true},
    {"DamagedNegative", -1, true, true},
};

class SoundSwitch : public testing::TestWithParam<StoredCase> {};

TEST_P(SoundSwitch, OffLeavesEveryVoiceSilentAndADamagedValueIsReportedAndPlays) {
  const StoredCase& c = GetParam();
  SwitchRun run;
  if (c.stored) run.prefs.SetInt(StoredKeys::SettingsSound, *c.stored);
  run.WakeManagers();
  run.PlayEverything();
  run.engine.Step();
  if (c.on)
    EXPECT_GE(run.Voices(), 9) << "every sound plays, the rocks twice";
  else
    EXPECT_EQ(run.Voices(), 0) << "no voice is mixed";
  EXPECT_EQ(SettingsSwitches::IsSoundOn(), c.on);
  const std::string message =
      "saved progress: \"Settings.Sound\" holds " + (c.stored ? std::to_string(*c.stored) : std::string());
  EXPECT_EQ(run.log.Contains(message), c.reported);
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundSwitch, testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

class VibrationSwitch : public testing::TestWithParam<StoredCase> {};

TEST_P(VibrationSwitch, OffStopsThePulsesOfTheLevelAndADamagedValueIsReportedAndPulses) {
  const StoredCase& c = GetParam();
  SwitchRun run;
  if (c.stored) run.prefs.SetInt(StoredKeys::SettingsVibration, *c.stored);
  run.WakeManagers();
  run.Impacts();
  EXPECT_EQ(run.Pulses().TotalCount(), c.on ? 2 : 0);
  EXPECT_EQ(SettingsSwitches::IsVibrationOn(), c.on);
  const std::string message =
      "saved progress: \"Settings.Vibration\" holds " + (c.stored ? std::to_string(*c.stored) : std::string());
  EXPECT_EQ(run.log.Contains(message), c.reported);
}

INSTANTIATE_TEST_SUITE_P(Settings, VibrationSwitch, testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, TurningSoundOffSilencesWhatIsPlayingAndTurningItOnPlaysAgain) {
  SwitchRun run;
  run.WakeManagers();
  run.PlayEverything();
  run.engine.Step();
  ASSERT_GT(run.Voices(), 0);
  SettingsSwitches::SetSoundOn(false);
  SoundManager::Instance().Silence();
  run.engine.Step();
  EXPECT_EQ(run.Voices(), 0) << "the footsteps and the one-shots stop";
  SoundManager::Instance().PlayKey(false);  // a delayed key sound asked for while off
  SettingsSwitches::SetSoundOn(true);
  run.engine.RunFrames(40);
  EXPECT_GT(run.Voices(), 0) << "it plays when it is due, with sound back on";
}

TEST(Settings, TurningVibrationOffStopsPulsesAtOnce) {
  SwitchRun run;
  run.WakeManagers();
  SettingsSwitches::SetVibrationOn(run.engine, false);
  run.Impacts();
  EXPECT_EQ(run.Pulses().TotalCount(), 0);
  SettingsSwitches::SetVibrationOn(run.engine, true);
  run.Impacts();
  EXPECT_EQ(run.Pulses().TotalCount(), 2);
}

TEST(Settings, TheSwitchesSurviveARestart) {
  const fs::path dir = fs::temp_directory_path() / "shardshot-settings-restart";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string store = (dir / "progress.db").string();
  {
    SwitchRun run(store);
    run.WakeManagers();
    SettingsSwitches::SetSoundOn(false);
    SettingsSwitches::SetVibrationOn(run.engine, false);
    run.engine.Step();
  }
  {
    SwitchRun run(store);  // a new process on the same saved progress
    run.WakeManagers();
    EXPECT_FALSE(SettingsSwitches::IsSoundOn());
    EXPECT_FALSE(SettingsSwitches::IsVibrationOn());
    run.PlayEverything();
    run.Impacts();
    run.engine.Step();
    EXPECT_EQ(run.Voices(), 0);
    EXPECT_EQ(run.Pulses().TotalCount(), 0);
  }
  fs::remove_all(dir);
}

}  // namespace
