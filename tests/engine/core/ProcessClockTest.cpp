// The process clock behind the run report's start-up times: read from the kernel's start time of
// the process where Linux gives it, counting on at the wall clock's pace.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/ProcessClock.h"

using namespace shardshot;

TEST(ProcessClock, CountsFromTheProcessStartAtTheWallClocksPace) {
  ProcessClock::MarkMainStart();
#if defined(__linux__)
  EXPECT_TRUE(ProcessClock::CountsFromKernelStart()) << "/proc/self/stat gives the start on Linux";
#endif
  const double first = ProcessClock::MsSinceStart();
  // This process started before this test did, and not long before: a misread start time
  // would put it at boot, in the future or days back.
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 10 * 60 * 1000.0);
  const auto wallStart = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  const double later = ProcessClock::MsSinceStart();
  // In milliseconds, however busy the machine: a unit slip would be a factor of a thousand.
  EXPECT_GE(later - first, 20.0);
  EXPECT_LT(later - first, wallMs + 1000.0);
}
