/*
 * Both switches share one reader, Read, which turns a missing or damaged value into on; the
 * setters store 0 or 1, and the vibration setter also updates the engine's haptics.
 */
#include "game/services/SettingsSwitches.h"

#include "engine/core/Log.h"
#include "engine/device/Haptics.h"
#include "game/base/GamePrefs.h"
#include "game/base/StoredKeys.h"

namespace shardshot {

bool SettingsSwitches::Read(std::string_view key, bool report) {
  // An engine without saved progress (a tool, a test bed) plays with both switches on.
  PrefsStore* prefs = Engine::Current().Prefs();
  if (!prefs || !prefs->HasKey(key)) return true;
  const int value = prefs->GetInt(key);
  if (value == 0 || value == 1) return value == 1;
  // The getters pass false, so a damaged value is logged by ApplyStored and not again at each
  // sound.
  if (report)
    Log::Error("saved progress: \"{0}\" holds {1}, which is neither 0 (off) nor 1 (on); it reads as on", key, value);
  return true;
}

void SettingsSwitches::ApplyStored(Engine& engine) {
  // The result is dropped: this call matters for its report, since IsSoundOn reads the stored
  // value afresh.
  Read(StoredKeys::SettingsSound, true);
  Haptics::Of(engine).SetEnabled(Read(StoredKeys::SettingsVibration, true));
}

bool SettingsSwitches::IsSoundOn() { return Read(StoredKeys::SettingsSound, false); }

void SettingsSwitches::SetSoundOn(bool on) { GamePrefs().SetInt(StoredKeys::SettingsSound, on ? 1 : 0); }

bool SettingsSwitches::IsVibrationOn() { return Read(StoredKeys::SettingsVibration, false); }

void SettingsSwitches::SetVibrationOn(Engine& engine, bool on) {
  GamePrefs().SetInt(StoredKeys::SettingsVibration, on ? 1 : 0);
  Haptics::Of(engine).SetEnabled(on);
}

}  // namespace shardshot
