#pragma once
// Game time. Frame time is the unscaled frame time times the time scale; fixed steps come every
// 0.02 s of scaled time. The real-time clock is the wall clock in a window and a simulated clock
// in headless runs, which advances by exactly each frame's unscaled time. Each clock also gives
// the local date-time: the machine's in a window, a start date-time moved on by the simulated
// seconds headless.
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/core/WallDate.h"

namespace shardshot {

/// A source of real time in seconds since it was made.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
  /// True for clocks that only move when the engine advances them.
  virtual bool IsSimulated() const = 0;
  virtual void Advance(double seconds) {}
  /// The local calendar date and time of day now.
  virtual WallDate LocalDateTime() const = 0;
};

class RealClock : public Clock {
 public:
  RealClock() : _start(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  }
  bool IsSimulated() const override { return false; }
  WallDate LocalDateTime() const override { return WallDate::LocalNow(); }

 private:
  std::chrono::steady_clock::time_point _start;
};

class SimulatedClock : public Clock {
 public:
  /// The date-time a headless run starts at unless it is told another.
  static constexpr WallDate kDefaultStart{2026, 6, 15, 12, 0, 0};

  explicit SimulatedClock(const WallDate& start = kDefaultStart) : _startSeconds(static_cast<double>(start.ToSeconds())) {}
  double Now() const override { return _now; }
  bool IsSimulated() const override { return true; }
  void Advance(double seconds) override { _now += seconds; }
  WallDate LocalDateTime() const override {
    return WallDate::FromSeconds(static_cast<std::int64_t>(std::floor(_startSeconds + _now)));
  }
  /// Makes the local date-time read `now` at this moment; it moves on from there.
  void SetLocalDateTime(const WallDate& now) { _startSeconds = static_cast<double>(now.ToSeconds()) - _now; }

 private:
  double _now = 0;
  double _startSeconds;  // the local date-time at simulated second 0, in WallDate seconds
};

/// The running engine's time values. Read and set through Time::Get().
struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kHeadlessFrame = 1.0f / 60.0f;
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  float deltaTime = 0;          // scaled frame time (inside a fixed step: the fixed step)
  float unscaledDeltaTime = 0;
  float time = 0;               // scaled seconds since start
  float unscaledTime = 0;
  float fixedTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = kFixedDeltaTime;
  int targetFrameRate = -1;
  int frameCount = 0;
  bool inFixedStep = false;
  const Clock* clock = nullptr;

  /// Real seconds since start, from the engine's clock.
  double Realtime() const { return clock ? clock->Now() : 0.0; }

  /// The time of the current engine.
  static Time& Get();
};

}  // namespace shardshot
