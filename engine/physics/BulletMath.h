#pragma once
// Internal to the physics module: conversions between the engine's math types and Bullet's.
// Both use the same vector and quaternion algebra, so no axis is flipped here.
#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace shardshot {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace shardshot
