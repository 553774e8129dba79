#include "engine/core/ProcessClock.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#if defined(__linux__)
#include <time.h>
#include <unistd.h>
#endif

namespace shardshot::ProcessClock {

namespace {
using Steady = std::chrono::steady_clock;

Steady::time_point& MainStart() {
  static Steady::time_point start = Steady::now();  // the first call, when main() forgot to mark
  return start;
}

#if defined(__linux__)
double BootSeconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's start in seconds since boot: field 22 of /proc/self/stat, in clock ticks. The
// second field is the command name in parentheses, which may hold spaces, so the count starts
// after its closing one.
std::optional<double> KernelStartSeconds() {
  std::ifstream in("/proc/self/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i < 22; ++i)
    if (!(fields >> field)) return std::nullopt;
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return std::nullopt;
  const long perSecond = sysconf(_SC_CLK_TCK);
  if (perSecond <= 0) return std::nullopt;
  return static_cast<double>(ticks) / static_cast<double>(perSecond);
}
#endif

struct Origin {
  std::optional<double> kernelStart;  // seconds since boot
};

const Origin& TheOrigin() {
  static const Origin origin = [] {
    Origin o;
#if defined(__linux__)
    o.kernelStart = KernelStartSeconds();
    // A start in the future or hours back means the two clocks disagree: use main()'s time.
    if (o.kernelStart && (BootSeconds() < *o.kernelStart || BootSeconds() - *o.kernelStart > 24 * 3600.0))
      o.kernelStart.reset();
#endif
    return o;
  }();
  return origin;
}
}  // namespace

void MarkMainStart() {
  MainStart();
  TheOrigin();
}

double MsSinceStart() {
#if defined(__linux__)
  if (const auto& start = TheOrigin().kernelStart) return (BootSeconds() - *start) * 1000.0;
#endif
  return std::chrono::duration<double, std::milli>(Steady::now() - MainStart()).count();
}

bool CountsFromKernelStart() { return TheOrigin().kernelStart.has_value(); }

}  // namespace shardshot::ProcessClock
