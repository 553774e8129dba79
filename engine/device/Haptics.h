#pragma once
// Impact pulses for the player's hands. Each pulse rumbles every connected game controller
// (SDL controller rumble) and every other SDL haptic device, and is logged and counted, so
// headless runs and tests see exactly what a phone would have felt. The player can switch
// pulses off; then nothing rumbles and nothing is counted.
#include <array>
#include <memory>

namespace shardshot {

class Engine;

enum class HapticStrength { Light, Medium, Heavy };

/// "Light", "Medium" or "Heavy".
const char* HapticStrengthName(HapticStrength strength);

class Haptics {
 public:
  /// With `useDevices` false (headless) pulses are only logged and counted; otherwise SDL's
  /// controller and haptic support is started, and if it will not start, that is logged and
  /// pulses are only logged and counted.
  explicit Haptics(bool useDevices = false);
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  /// The haptics of `engine`'s DeviceModule; without one, a shared set that only logs and counts.
  static Haptics& Of(Engine& engine);

  /// One impact pulse: rumbles the devices, logs a line naming the strength and counts it; does
  /// nothing while pulses are switched off.
  void Pulse(HapticStrength strength);
  /// Switches pulses on or off (the player's vibration setting); on at start.
  void SetEnabled(bool enabled) { _enabled = enabled; }
  bool IsEnabled() const { return _enabled; }
  /// Pulses of that strength since start or the last ResetCounts.
  int Count(HapticStrength strength) const { return _counts[static_cast<size_t>(strength)]; }
  /// Pulses of every strength.
  int TotalCount() const { return _counts[0] + _counts[1] + _counts[2]; }
  void ResetCounts() { _counts = {}; }

  /// True when SDL's controller and haptic support is running.
  bool UsesDevices() const { return _devices != nullptr; }
  /// Controllers and haptic devices that pulses currently reach.
  int DeviceCount() const;

 private:
  struct Devices;
  void RefreshDevices();

  std::unique_ptr<Devices> _devices;
  std::array<int, 3> _counts{};
  bool _enabled = true;
};

}  // namespace shardshot
