// The local date-time: its saved text form read back, real calendars only, and the headless
// clock's date-time moving on with the simulated seconds across midnight, month and year ends.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/WallDate.h"

using namespace shardshot;

TEST(WallDate, TheTextFormReadsBackAndOnlyRealDatesParse) {
  const struct {
    const char* text;
    bool parses;
  } cases[] = {
      {"2026-12-24 23:50:00", true},
      {"2024-02-29 00:00:00", true},   // a leap year
      {"2026-02-29 00:00:00", false},  // not one
      {"1900-02-29 12:00:00", false},  // centuries are not, unless divisible by 400
      {"2000-02-29 12:00:00", true},
      {"2026-04-31 12:00:00", false},
      {"2026-13-01 12:00:00", false},
      {"2026-00-10 12:00:00", false},
      {"2026-05-00 12:00:00", false},
      {"2026-05-05 24:00:00", false},
      {"2026-05-05 23:60:00", false},
      {"2026-05-05 23:59:60", false},
      {"2026-5-5 12:00:00", false},
      {"2026-05-05T12:00:00", false},
      {"2026-05-05 12:00:00 ", false},
      {"+026-05-05 12:00:00", false},
      {"", false},
      {"yesterday", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = WallDate::Parse(c.text);
    ASSERT_EQ(d.has_value(), c.parses);
    if (d) {
      EXPECT_EQ(d->ToString(), c.text);
    }
  }
}

TEST(WallDate, MovingOnCrossesDayMonthAndYearEnds) {
  const struct {
    const char* from;
    double seconds;
    const char* to;
  } cases[] = {
      {"2026-12-24 23:59:59", 1, "2026-12-25 00:00:00"},
      {"2026-12-31 23:59:59", 1, "2027-01-01 00:00:00"},
      {"2024-02-28 23:00:00", 3600, "2024-02-29 00:00:00"},
      {"2026-02-28 23:00:00", 3600, "2026-03-01 00:00:00"},
      {"2026-01-31 12:00:00", 86400, "2026-02-01 12:00:00"},
      {"2026-03-01 00:00:00", -1, "2026-02-28 23:59:59"},
      {"1970-01-01 00:00:00", -0.5, "1969-12-31 23:59:59"},
      {"2026-06-15 12:00:00", 0.99, "2026-06-15 12:00:00"},  // a second is whole when it has passed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(WallDate::Parse(c.from)->Plus(c.seconds).ToString(), c.to);
  }
}

TEST(WallDate, TheHeadlessClockStartsAtItsDateAndMovesWithTheFrames) {
  Engine engine(std::make_unique<SimulatedClock>(*WallDate::Parse("2026-12-24 23:59:58")));
  EXPECT_EQ(engine.GetClock().LocalDateTime().ToString(), "2026-12-24 23:59:58");
  engine.RunFrames(60);  // one second of frames
  EXPECT_EQ(engine.GetClock().LocalDateTime().ToString(), "2026-12-24 23:59:59");
  engine.RunFrames(60);
  EXPECT_EQ(engine.GetClock().LocalDateTime().ToString(), "2026-12-25 00:00:00");
  // A test can set the date-time at any moment; it moves on from there.
  auto& clock = static_cast<SimulatedClock&>(engine.GetClock());
  clock.SetLocalDateTime(*WallDate::Parse("2027-03-05 08:00:00"));
  EXPECT_EQ(clock.LocalDateTime().ToString(), "2027-03-05 08:00:00");
  engine.RunFrames(90);
  EXPECT_EQ(clock.LocalDateTime().ToString(), "2027-03-05 08:00:01");
}

TEST(WallDate, AnEngineWithoutAClockStartsAtTheDefaultDate) {
  Engine engine;
  EXPECT_EQ(engine.GetClock().LocalDateTime(), SimulatedClock::kDefaultStart);
}
