// The conventions the game's numbers assume: left-handed axes, Euler order z-x-y in degrees,
// read-back angles in [0, 360), clamped lerps, halves rounded to even.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace shardshot;

namespace {
// Compares axis by axis, so a failure names the component that is off. The default tolerance
// absorbs float error in turned unit vectors; results in degrees pass a wider one.
void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(MathConventions, EulerTurnsTheAxesTheGameExpects) {
  struct Case {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
  } cases[] = {
      {{0, 90, 0}, math::Forward, math::Right},     // yaw right
      {{-90, 0, 0}, math::Forward, math::Up},       // pitch up
      {{90, 0, 0}, math::Forward, -math::Up},       // pitch down
      {{0, 0, 90}, math::Right, math::Up},          // roll
      {{0, 180, 0}, math::Forward, -math::Forward},
      // z first, then x, then y: roll right onto up, pitch it back, then yaw it.
      {{90, 90, 90}, math::Right, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(math::Euler(c.euler) * c.input, c.expected);
  }
}

TEST(MathConventions, EulerOrderIsZThenXThenY) {
  Vec3 e{30, 40, 50};
  // Quaternion products apply from right to left, so the rightmost factor, the turn about z, acts
  // first and the turn about y last.
  Quat composed = math::AngleAxis(e.y, math::Up) * math::AngleAxis(e.x, math::Right) * math::AngleAxis(e.z, math::Forward);
  Quat q = math::Euler(e);
  // A quaternion and its negative are the same rotation. The dot product of two equal unit
  // rotations can thus be 1 or -1, and only its size is compared.
  EXPECT_NEAR(std::abs(glm::dot(q, composed)), 1.0f, 1e-5f);
}

TEST(MathConventions, ReadBackAnglesLieInZeroTo360AndRoundTrip) {
  // The inputs include a pitch of -90, where yaw and roll turn about the same line, and a yaw of
  // 720, two whole turns that must read back inside the range.
  const Vec3 cases[] = {{0, 0, 0}, {-90, 0, 0}, {10, -30, 5}, {350, 720, -45}, {-10, 190, 359.5f}, {45, 45, 45}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Vec3 back = math::EulerAngles(math::Euler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      // The upper end is excluded: a full turn has to read back as 0, not as 360.
      EXPECT_LT(back[i], 360.0f);
    }
    // The same rotation, whatever the angles' spelling.
    EXPECT_LT(math::Angle(math::Euler(back), math::Euler(e)), 0.01f);
  }
  // Here the spelling itself is fixed: -90 reads back as -90 + 360 = 270, and the other two angles
  // stay 0.
  ExpectNear(math::EulerAngles(math::Euler(-90, 0, 0)), {270, 0, 0}, 1e-3f);
  ExpectNear(math::EulerAngles(math::Euler(0, -30, 0)), {0, 330, 0}, 1e-3f);
}

TEST(MathConventions, LookRotationFacesForwardWithUpRight) {
  struct Case {
    Vec3 forward, up;
  } cases[] = {{{0, 0, 1}, math::Up}, {{1, 0, 0}, math::Up}, {{0, 0, -1}, math::Up}, {{1, 1, 1}, math::Up},
               {{0, 1, 0}, math::Up} /* parallel to up: still faces it */};
  for (const auto& c : cases) {
    Quat q = math::LookRotation(c.forward, c.up);
    ExpectNear(q * math::Forward, glm::normalize(c.forward));
    // When forward is parallel to up their cross product is zero; normalizing that would give NaN,
    // which fails this length check.
    EXPECT_NEAR(glm::length(q * math::Up), 1.0f, 1e-5f);
  }
  ExpectNear(math::LookRotation({1, 0, 0}) * math::Right, {0, 0, -1});  // facing right, right is back
  // A zero vector has no direction to face, so the result must leave forward where it is.
  ExpectNear(math::LookRotation({0, 0, 0}) * math::Forward, math::Forward);
}

TEST(MathConventions, LerpsClampAndTowardsNeverOvershoot) {
  EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
  ExpectNear(math::Lerp(Vec3(0), Vec3(2, 4, 6), 2.0f), {2, 4, 6});
  EXPECT_FLOAT_EQ(math::Clamp01(-3), 0);
  EXPECT_FLOAT_EQ(math::Clamp01(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, 1.0f, 5.0f), 1.0f);
  EXPECT_FLOAT_EQ(math::MoveTowards(3.0f, 1.0f, 0.5f), 2.5f);
  // The distance from the origin to (3, 4, 0) is 5, so a step of 2.5 ends halfway, at (1.5, 2, 0).
  ExpectNear(math::MoveTowards(Vec3(0), Vec3(3, 4, 0), 2.5f), {1.5f, 2, 0});
  ExpectNear(math::MoveTowards(Vec3(0), Vec3(3, 4, 0), 50.0f), {3, 4, 0});

  Quat from = math::Identity();
  Quat to = math::Euler(0, 90, 0);
  EXPECT_NEAR(math::Angle(from, math::RotateTowards(from, to, 30)), 30.0f, 1e-2f);
  // The whole turn is 90 degrees, so a step of 500 must stop at the target.
  EXPECT_NEAR(math::Angle(to, math::RotateTowards(from, to, 500)), 0.0f, 1e-2f);
  EXPECT_NEAR(math::Angle(from, math::Slerp(from, to, 0.5f)), 45.0f, 1e-2f);
  EXPECT_NEAR(math::Angle(to, math::Slerp(from, to, 7.0f)), 0.0f, 1e-2f);
}

TEST(MathConventions, HalvesRoundToTheEvenNeighbour) {
  struct Case {
    float in, out;
  } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // For -0.5 a result of -0 passes too, since it compares equal to 0.
    EXPECT_EQ(math::RoundHalfEven(c.in), c.out);
    EXPECT_EQ(math::RoundToInt(c.in), static_cast<int>(c.out));
  }
}
