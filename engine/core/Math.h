#pragma once
// Math with the game's conventions: +x right, +y up, +z forward (left-handed), Euler angles in
// degrees applied z first, then x, then y; angles read back lie in [0, 360). Lerps clamp their
// fraction; move-towards and rotate-towards never overshoot.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace shardshot {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;

namespace math {

inline constexpr float Pi = 3.14159265358979f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr Vec3 Forward{0, 0, 1};
inline constexpr Vec3 Right{1, 0, 0};
inline constexpr Vec3 Up{0, 1, 0};

inline constexpr Quat Identity() { return Quat(1, 0, 0, 0); }

/// Rotation from Euler angles in degrees: about z first, then x, then y.
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
/// Euler angles in degrees, each in [0, 360), that Euler() turns back into the same rotation.
Vec3 EulerAngles(const Quat& q);
/// Rotation of `degrees` about `axis`.
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward is `forward` and whose up leans toward `up`; identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = Up);
/// Angle in degrees between two rotations, in [0, 180].
float Angle(const Quat& a, const Quat& b);
/// Angle in degrees between two directions, in [0, 180].
float Angle(const Vec3& from, const Vec3& to);
/// Signed angle in degrees from `from` to `to` about `axis`.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

float Clamp01(float t);
float Clamp(float v, float lo, float hi);
/// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec2 Lerp(const Vec2& a, const Vec2& b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
/// Normalised linear blend of rotations, t clamped.
Quat Lerp(const Quat& a, const Quat& b, float t);
/// Spherical interpolation along the shorter arc, t clamped.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Where t lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
/// Moves `current` toward `target` by at most `maxDelta`, never past it.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// Turns `from` toward `to` by at most `maxDegrees`, never past it.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Rounds to the nearest integer; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
float RoundHalfEven(float v);
int RoundToInt(float v);
/// Direction a rotation faces: the rotation applied to (0, 0, 1).
inline Vec3 ForwardOf(const Quat& q) { return q * Forward; }
inline Vec3 RightOf(const Quat& q) { return q * Right; }
inline Vec3 UpOf(const Quat& q) { return q * Up; }
/// Normalised vector, or zero for a (near) zero vector.
Vec3 SafeNormalize(const Vec3& v);
/// Translation * rotation * scale.
Mat4 Compose(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace math
}  // namespace shardshot
