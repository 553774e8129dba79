#pragma once
// What the level's systems exchange inside the World: value components on entities, and event
// components whose presence is the message (systems test their filters for being non-empty).
// KillEnemyEvent, SpawnGoldenEvent and ChangeGunModeEvent last one run of the group.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace shardshot {

class GunUc;
class EnemyUc;
class RectTransform;
class SceneObject;
class Transform;

/// The finger, copied every frame into each entity that listens to it.
struct TouchComponent {
  bool Touched = false;   // the finger is down now
  bool HasTouch = false;  // the touch zone has been pressed at least once this level
  Vec2 TouchPosition{0};  // screen pixels
  Vec2 StartPosition{0};  // where the finger went down
};

/// The aim reticle on the HUD canvas.
struct AimComponent {
  Ref<RectTransform> UiRect;
};

/// The equipped gun.
struct GunComponent {
  Ref<shardshot::GunUc> GunUc;
  bool ReadyToShoot = false;  // the gun's controller is in its "Ready" state
  bool QueueShoot = false;
  bool PhysicShoot = false;
  int ShootsInQueue = 0;
};

struct ObjectComponent {
  Ref<shardshot::SceneObject> SceneObject;
  Ref<shardshot::Transform> Transform;
};

struct EnemyComponent {
  Ref<shardshot::EnemyUc> EnemyUc;
};

struct KillEnemyEvent {
  int Count = 0;  // enemies killed since the last frame
};
struct CameraMoveEvent {
  int MoveCount = 0;  // stops the rig must advance
};
struct SpawnGoldenEvent {};
struct SkipGoldenEvent {};
struct ChangeGunModeEvent {};
struct BonusEvent {};
struct ShopEvent {};
struct ContinueEvent {};
struct LoseEvent {};
struct HostageKillEvent {};
struct EndGameEvent {};
struct EndGameFlyEvent {};
struct WinEvent {};

}  // namespace shardshot
