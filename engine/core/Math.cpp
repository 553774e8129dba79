/*
 * Builds, reads back and blends rotations, and steps and rounds values, on top of glm. Angles are
 * degrees at the interface and become radians only around the trigonometric calls. Several
 * functions catch zero lengths and rounding errors before a division, acos or asin could turn them
 * into NaN.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace shardshot::math {

namespace {
float Wrap360(float degrees) {
  // fmod keeps the sign of its input: -450 gives -90, which the next step lifts to 270.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;  // fmod of a tiny negative can round up to 360
  return d;
}
}  // namespace

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * Deg2Rad, SafeNormalize(axis));
}

Quat Euler(float x, float y, float z) {
  return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}

Vec3 EulerAngles(const Quat& q) {
  // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
  // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column). glm stores columns first.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  auto at = [&](int row, int col) { return m[col][row]; };
  // Rounding can push the entry just past 1, where asin would give NaN.
  float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {  // looking straight up or down: fold the roll into the yaw
    // Here yaw and roll turn about the same line, so only their combination can be read: x = 90, y
    // = 50, z = 20 comes back as y = 30, z = 0.
    y = std::atan2(-at(2, 0), at(0, 0));
    z = 0;
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = SafeNormalize(forward);
  if (f == Vec3(0)) return Identity();
  Vec3 r = glm::cross(up, f);
  // The fallback crosses with Up unless f itself is nearly vertical, where Forward keeps the
  // product away from zero.
  if (glm::dot(r, r) < 1e-12f) {
    // Forward parallel to up: pick any right that is perpendicular.
    r = glm::cross(std::abs(f.y) < 0.9f ? Up : Forward, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: local x, y, z
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value: a dot of -0.5 counts as 0.5 and
  // gives 120 degrees.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * Rad2Deg;
}

float Angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * Rad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  // Angle() has no sign, so the cross product's side of the axis supplies it: from Forward to
  // Right about Up is +90.
  float a = Angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
// When lo exceeds hi, lo wins: Clamp(5, 8, 3) gives 8.
float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Clamp01(t); }

Quat Lerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  // Negating b keeps its rotation but makes the blend take the shorter way round.
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t,
                             a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(glm::normalize(a), glm::normalize(b), Clamp01(t)));
}

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0;
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // The zero test still guards the division below when maxDelta is negative.
  if (len <= maxDelta || len == 0) return target;
  return current + d / len * maxDelta;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0) return to;
  // Turns the step into a fraction of the whole angle: 30 of 90 degrees is t = 1/3, and a larger
  // step stops at 1.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float RoundHalfEven(float v) {
  float r = std::round(v);  // halves away from zero
  // Halving first moves the tie away: 2.5 becomes 1.25, rounds to 1 and doubles to 2.
  if (std::abs(v - std::trunc(v)) == 0.5f) r = 2.0f * std::round(v / 2.0f);
  return r;
}

int RoundToInt(float v) { return static_cast<int>(RoundHalfEven(v)); }

Vec3 SafeNormalize(const Vec3& v) {
  float l2 = glm::dot(v, v);
  if (l2 < 1e-20f) return Vec3(0);
  return v / std::sqrt(l2);
}

Mat4 Compose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // Scaling the columns applies scale before rotation, along the object's own axes.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1);
  return m;
}

}  // namespace shardshot::math
