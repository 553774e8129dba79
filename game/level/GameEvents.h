#pragma once
// Messages on the event bus between the level's systems and its scene components.
#include "game/level/AchievementData.h"

namespace shardshot {

namespace AchievementEvents {
enum class ShootBodyPartType { Head = 0, Hand = 1, Leg = 2, Chest = 3 };
enum class BoxColorType { None = 0, Purple = 1, Blue = 2, Green = 3, Red = 4 };

/// The level's tasks may begin; `QueueShot` when the gun fires in queue mode.
struct StartAchievementEvent {
  bool QueueShot = false;
};
struct StopAchievementEvent {};
struct ShowRewardEvent {
  AchievementData::AchievementType AchievementType = AchievementData::AchievementType::None;
};
struct HeadshotEvent {};
struct PerfectShotEvent {};
struct BarrelDamageEvent {};
struct ShootTheBodyPartEvent {
  AchievementEvents::ShootBodyPartType ShootBodyPartType = AchievementEvents::ShootBodyPartType::Head;
};
struct HitToBoxEvent {
  AchievementEvents::BoxColorType BoxColorType = AchievementEvents::BoxColorType::None;
};
/// A reward panel opened: aim, gun, rig and enemies hold still.
struct PauseEvent {};
/// The reward panel closed.
struct ContinueEvent {};
}  // namespace AchievementEvents

namespace BombEvents {
struct SpawnBombEvent {};
struct RefreshBombUiEvent {};
struct GrabBombEvent {};
}  // namespace BombEvents

namespace HostageEvents {
struct KillEnemyEvent {};
}  // namespace HostageEvents

}  // namespace shardshot
