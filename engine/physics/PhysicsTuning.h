#pragma once
// Internal to the physics module (and its benchmark): the surface and rest settings every
// Bullet object gets.
namespace shardshot {

/// Bullet multiplies the friction of the two sides, so 0.775 on each gives 0.6 between them.
inline constexpr float kPhysicsFriction = 0.775f;
/// A body slower than this, turning slower than that, for two seconds falls asleep.
inline constexpr float kSleepLinearSpeed = 0.2f;   // units per second
inline constexpr float kSleepAngularSpeed = 0.25f;  // radians per second

}  // namespace shardshot
