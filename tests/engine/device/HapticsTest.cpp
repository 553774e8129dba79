#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/device/Haptics.h"

namespace shardshot {
namespace {

TEST(HapticsTest, PulsesAreCountedAndLoggedPerStrength) {
  using S = HapticStrength;
  const std::vector<S> pulses = {S::Heavy, S::Light, S::Heavy, S::Medium, S::Heavy, S::Light};
  // Headless (no SDL at all), and with SDL's controller and haptic support running, where a
  // machine without controllers must behave the same.
  for (const bool useDevices : {false, true}) {
    SCOPED_TRACE(useDevices ? "devices" : "headless");
    Log::SetQuiet(true);
    LogCapture log;
    Haptics haptics(useDevices);
    for (S s : pulses) haptics.Pulse(s);
    Log::SetQuiet(false);
    EXPECT_EQ(haptics.Count(S::Light), 2);
    EXPECT_EQ(haptics.Count(S::Medium), 1);
    EXPECT_EQ(haptics.Count(S::Heavy), 3);
    EXPECT_EQ(haptics.TotalCount(), 6);
    EXPECT_EQ(log.Count("Haptic pulse: Light"), 2);
    EXPECT_EQ(log.Count("Haptic pulse: Medium"), 1);
    EXPECT_EQ(log.Count("Haptic pulse: Heavy"), 3);
    if (!useDevices) {
      EXPECT_FALSE(haptics.UsesDevices());
      EXPECT_EQ(haptics.DeviceCount(), 0);
    }

    haptics.ResetCounts();
    haptics.Pulse(S::Medium);
    EXPECT_EQ(haptics.Count(S::Heavy), 0);
    EXPECT_EQ(haptics.Count(S::Medium), 1);
  }
}

}  // namespace
}  // namespace shardshot
