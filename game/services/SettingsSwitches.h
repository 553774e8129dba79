#pragma once
// The player's two switches of the settings panel, sound and vibration, kept in saved progress
// under keys of their own. Absent reads as on. A stored value other than 0 or 1 is damage: it
// reads as on, so a damaged save never silences the game, and ApplyStored reports it, naming the
// key and the value. Sound off is obeyed by SoundManager at every sound; vibration off by the
// engine's haptics, which TremblingManager brings in line with the stored switch (ApplyStored)
// in every level scene.
#include <string_view>

namespace shardshot {

class Engine;

class SettingsSwitches {
 public:
  /// Whether game sounds play.
  static bool IsSoundOn();
  /// Stores the sound switch.
  static void SetSoundOn(bool on);
  /// Whether the phone pulses on impacts.
  static bool IsVibrationOn();
  /// Stores the vibration switch and applies it to `engine`'s haptics.
  static void SetVibrationOn(Engine& engine, bool on);
  /// Reports damaged stored switches and applies the vibration switch to `engine`'s haptics.
  static void ApplyStored(Engine& engine);

 private:
  static bool Read(std::string_view key, bool report);
};

}  // namespace shardshot
