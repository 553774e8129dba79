// The bot's choices in the sword finale: which target a flying sword steers for, and a steering
// pressure that brings the sword onto it the way the sword follows a finger's offset.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/AutoplayFinales.h"

using namespace shardshot;
using Target = AutoplayFinales::Target;

TEST(AutoplayFinales, TheSwordSteersForTheHighestMultiplierStillAheadAndInReach) {
  const Vec3 launch{0, 1, 0};
  struct Case {
    const char* name;
    std::vector<Target> targets;
    Vec3 sword;
    std::optional<Vec3> chosen;  // the position of the target chosen
    float range = 100;           // how far the sword can still fly
  };
  const Case cases[] = {
      {"nothing there", {}, {0, 1, 0}, std::nullopt},
      {"the higher of two", {{{1, 1, 20}, 2}, {{-2, 0, 20}, 5}}, {0, 1, 0}, Vec3(-2, 0, 20)},
      {"higher but beyond the reach sideways", {{{1, 1, 20}, 2}, {{3.2f, 1, 20}, 10}}, {0, 1, 0}, Vec3(1, 1, 20)},
      {"higher but beyond the reach upward", {{{1, 1, 20}, 2}, {{0, 4.2f, 20}, 10}}, {0, 1, 0}, Vec3(1, 1, 20)},
      {"on the edge of the reach", {{{1, 1, 20}, 2}, {{-3.1f, 4.1f, 20}, 10}}, {0, 1, 0}, Vec3(-3.1f, 4.1f, 20)},
      {"higher but already passed", {{{1, 1, 20}, 2}, {{0, 1, 5}, 10}}, {0, 1, 6}, Vec3(1, 1, 20)},
      {"the reach counts from the launch, not the sword",
       {{{2, 1, 20}, 2}, {{-3, 1, 20}, 3}},
       {2.5f, 1, 10},
       Vec3(-3, 1, 20)},
      {"equal multipliers: the least travel", {{{-2, 1, 20}, 4}, {{1, 2, 30}, 4}, {{2, 1, 25}, 4}}, {1.5f, 1.5f, 0},
       Vec3(1, 2, 30)},
      {"everything out of reach", {{{5, 1, 20}, 2}, {{0, -3, 20}, 3}}, {0, 1, 0}, std::nullopt},
      {"higher but further than the sword flies", {{{1, 1, 20}, 2}, {{0, 1, 40}, 10}}, {0, 1, 5}, Vec3(1, 1, 20), 30},
      {"nothing within the flight", {{{1, 1, 20}, 2}}, {0, 1, 5}, std::nullopt, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Target> chosen = AutoplayFinales::ChooseTarget(c.targets, c.sword, launch, c.range);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(chosen->position, *c.chosen);
    }
  }
}

// Coins on the way to the chosen target are flown through while the target can still be reached
// after them, and never beside another target, which the sword would end in.
TEST(AutoplayFinales, TheSwordFliesThroughCoinsBeforeItsTargetWhileThereIsRoomToVeer) {
  const Vec3 launch{0, 1, 0};
  struct Case {
    const char* name;
    std::vector<Vec3> coins;
    Vec3 sword;
    std::optional<float> targetZ;
    std::optional<Vec3> chosen;
    std::vector<Target> targets = {};
  };
  const Case cases[] = {
      {"no coins", {}, {0, 1, 0}, 20.0f, std::nullopt},
      {"the nearest ahead", {{0.2f, 1, 12}, {-0.3f, 1.2f, 10}}, {0, 1, 0}, 20.0f, Vec3(-0.3f, 1.2f, 10)},
      {"passed coins are out of play", {{0.2f, 1, 12}, {-0.3f, 1.2f, 4}}, {0, 1, 5}, 20.0f, Vec3(0.2f, 1, 12)},
      {"too near the target to veer after it", {{0.2f, 1, 17}}, {0, 1, 0}, 20.0f, std::nullopt},
      {"beyond the steering reach", {{3.5f, 1, 10}}, {0, 1, 0}, 20.0f, std::nullopt},
      {"no target: any coin ahead", {{0.4f, 0.6f, 40}}, {0, 1, 0}, std::nullopt, Vec3(0.4f, 0.6f, 40)},
      {"a coin beside another target is left alone", {{0.2f, 1, 10}, {0.2f, 1, 13}}, {0, 1, 0}, 20.0f,
       Vec3(0.2f, 1, 13), {{{1.8f, 1, 10.5f}, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Vec3> chosen = AutoplayFinales::ChooseCoin(c.coins, c.targets, c.sword, launch, c.targetZ, 4);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(*chosen, *c.chosen);
    }
  }
}

// The sword follows the finger as a velocity: each step it moves by the offset from the touch
// start × 0.5 ÷ the screen width on each axis, held within the reach of its launch point.
TEST(AutoplayFinales, TheSteeringPressureBringsTheSwordOntoItsTargetWithoutOvershooting) {
  constexpr float width = 720;
  const float pixelsPerUnitStep = width / 0.5f;
  const float maxOffset = 0.4f * width;
  struct Case {
    Vec2 from, to;
  };
  const Case cases[] = {{{0, 0}, {3, -2}}, {{0, 0}, {-3.1f, 3.1f}}, {{1, 1}, {1, 1}}, {{-2, 0.5f}, {0.2f, 0.1f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from (" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")");
    Vec2 at = c.from;
    const Vec2 start = at;
    int steps = 0;
    for (; steps < 120 && glm::length(c.to - at) > 0.05f; ++steps) {
      const Vec2 offset = AutoplayFinales::SteeringOffset(at, c.to, pixelsPerUnitStep, maxOffset);
      EXPECT_LE(std::abs(offset.x), maxOffset);
      EXPECT_LE(std::abs(offset.y), maxOffset);
      at += offset * 0.5f / width;
      // Never past the target on either axis: the sword does not swing across it.
      for (int axis = 0; axis < 2; ++axis)
        EXPECT_LE((at[axis] - start[axis]) * (c.to[axis] - start[axis]), (c.to[axis] - start[axis]) * (c.to[axis] - start[axis]) + 1e-4f);
    }
    EXPECT_LT(steps, 60) << "on the target within a second of steps";
  }
}
