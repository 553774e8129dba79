#pragma once
// A local calendar date and time of day, to the second, for the game's day-to-day features (the
// daily welcome-back gift). The engine's clock gives the current one: the local time in a window,
// and in headless runs a start date-time that moves on with the simulated time, so runs that
// cross midnight do so at the same frame every time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shardshot {

struct WallDate {
  int year = 2026;
  int month = 1;   // 1 to 12
  int day = 1;     // 1 to the month's length
  int hour = 0;    // 0 to 23
  int minute = 0;
  int second = 0;

  /// The text form saved and read back: "YYYY-MM-DD HH:MM:SS".
  std::string ToString() const;
  /// Reads the text form; nullopt when it is not exactly that form or names no real date.
  static std::optional<WallDate> Parse(std::string_view text);
  /// Seconds since 1970-01-01 00:00:00 of the same calendar (no time zone is involved).
  std::int64_t ToSeconds() const;
  static WallDate FromSeconds(std::int64_t seconds);
  /// This date-time moved on by `seconds` (whole seconds; fractions are dropped).
  WallDate Plus(double seconds) const;
  /// The local date-time of the machine now.
  static WallDate LocalNow();

  bool operator==(const WallDate&) const = default;
};

}  // namespace shardshot
