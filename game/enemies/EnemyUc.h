#pragma once
// The root of every enemy: walks it forward along its facing, pushes it back on kick reactions,
// kills it when it falls off the level, loses the level when it reaches the player, freezes and
// thaws it with the game, drops the odd bomb, shakes the ground on animation events and gives it
// a death with slow motion, an explosion and a spray of loose pieces. Its body parts take the
// hits and call in here; the enemy system listens to its events.
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/services/TremblingManager.h"

namespace shardshot {

class PuppetControllerUc;
class RagdollPuppet;
class SmartBodyColliderUc;

class EnemyUc : public Component {
  SHARDSHOT_COMPONENT(EnemyUc)
 public:
  /// Knock-back of one hit reaction: a push and a turn in the enemy's start frame, then a fall.
  struct BodyKickValues {
    Vec3 force{0};
    Vec3 torque{0};
    float duration = 0;
  };

  /// Id of the controller's "Offset" float (animation start offset).
  static inline const int OffsetKey = AnimController::StringToHash("Offset");
  /// Walking speed when `customSpeed` is 0, in units per second.
  static constexpr float DefaultSpeed = 0.27f;
  /// Distance to the player at which the enemy has reached it.
  static constexpr float ReachDistance = 2.0f;
  /// How far below its start height the enemy may fall before it dies.
  static constexpr float FallDeathDepth = 2.8f;
  /// Farther than this from the player (a little inside every gun's reach of 20) a walking
  /// enemy turns back to face the player: one thrown off its course would otherwise walk out of
  /// the fight for good, or stand against a wall out of reach, walking on the spot, for good.
  static constexpr float StrayDistance = 19.0f;
  /// The template of the bomb an enemy may drop.
  static constexpr const char* BombTemplateName = "enemies/Bomb";

  // Authored.
  Ref<Transform> center;  // empty: the enemy's own transform
  bool disableSlowMotion = false;
  float delay = 0;
  float slowMotionForce = 0;
  Vec3 bodyForce{0, 4, -0.2f}, bodyTorque{-3.5f, 0, 0};
  float bodyDuration = 1.5f;
  Vec3 leftForce{0, 2, -0.2f}, leftTorque{-2.5f, -1, 0};
  float leftDuration = 1.5f;
  Vec3 rightForce{0, 2, -0.2f}, rightTorque{-2.5f, 1, 0};
  float rightDuration = 1.5f;
  Vec3 legsForce{0, 3.5f, -0.2f}, legsTorque{2.5f, 0, 0};
  float legsDuration = 1.5f;
  Vec3 headForce{0, 4, -0.2f}, headTorque{-2.5f, 0, 0};
  float headDuration = 1.5f;
  std::string simpleController;  // controller definition when the enemy is not a ragdoll
  std::string puppetController;  // controller definition when it is
  Ref<RagdollPuppet> puppet;
  LayerMask kickPartsLayerMask;
  TremblingManager::TremblingType tremblingType = TremblingManager::TremblingType::Medium;
  Vec2 shakeForce{40, 80};  // (min, max) upward push of the ground shake
  bool lightEnemy = false;
  bool desynchronization = false;
  TemplateRef explosionTemplate;
  Ref<SceneObject> bindObject;
  std::vector<Ref<SceneObject>> destroyObjects;
  std::vector<Ref<SceneObject>> particlesObject;
  bool physicKick = false;
  bool stayPut = false;
  bool instantDeath = false;
  float customSpeed = 0;

  // Set by other code.
  /// Raised with the own transform once, at death; with null by a body part's high-damage report.
  Event<Transform*> ReceiveDamage;
  Event<> onFreeze;
  Event<> onContinue;
  /// Raised every frame while the enemy is within reach of the player.
  Event<> onLose;
  /// The player's rig, set at spawn.
  Ref<SceneObject> player;

  void Describe(Fields& f) override;
  /// Runs the initialization before the first frame.
  void Start() override;
  /// Kick pushes, fall death, reaching the player and walking.
  void Update() override;
  /// Light enemies smash boxes they walk into.
  void OnTriggerEnter(Component& otherCollider) override;

  /// Rolls the bomb and, the first time only, sets the enemy up (ragdoll mode, caches, events).
  void Initialize();
  /// Switches the body parts to the queue-fire model (true) or the layered one (false).
  void SetGunTypeMode(bool isQueueShootGun);
  /// The knock-back values for a hit reaction; zero for `None`.
  BodyKickValues GetBodyKickValues(BodyColliderUc::AnimationType animationType) const;
  /// The enemy's animation controller.
  AnimController* GetAnimator();
  /// Called by a body part on every hit: counts it, may drop the bomb, applies the three-shot rule.
  void GetDamage();
  /// Knocks the ragdoll back (only when the enemy acts as a ragdoll).
  void OnPuppet(const Vec3& force, const Vec3& torque, float duration);
  /// A reactor part went off at `position`: explosion effect, loose parts, effects removed.
  void Explosion(const Vec3& position);
  /// Death, once: slow motion, explosion at `reactorPosition`, body broken, death event, removal.
  void Destroy(const Vec3& reactorPosition);
  /// Death at the enemy's own position.
  void Destroy();
  /// Stops the enemy and its animation.
  void Freeze();
  /// Resumes; an enemy that has reached the player dies instead.
  void Continue();
  /// Kept for animation events; does nothing.
  void Unfreeze() {}
  bool GetDead() const { return _dead; }
  bool GetFreeze() const { return _freeze; }
  /// Ground shake with the authored force range.
  void Shake() { CustomShake(); }
  /// Ground shake with twice the authored force range.
  void DoubleShake() { CustomShake(shakeForce * 2.0f); }
  /// Camera tremble, a light haptic pulse and an upward kick to grounded loose pieces nearby.
  void CustomShake(std::optional<Vec2> forceRange = std::nullopt);

  // Run-time state, readable for the enemy system, tools and tests.
  bool IsPuppet() const { return _isPuppet; }
  bool WillSpawnBomb() const { return _spawnBomb; }
  bool IsQueueShootGun() const { return _isQueueShootGun; }
  bool Initialized() const { return _initialized; }
  int DamageCount() const { return _damageCount; }
  float StartYPos() const { return _startYPos; }
  /// Walking speed now, in units per second, before the animation state is considered.
  float WalkSpeed() const;

 private:
  /// Switches exactly one damage model on: the queue-fire parts or the layered ones.
  void ApplyGunTypeMode(bool isQueueShootGun);
  void SpawnBomb();
  void KickPush(bool inState, bool& edge, float speed);
  bool NearPlayer() const;
  void BreakBody();

  bool _isPuppet = true;
  bool _spawnBomb = false;
  std::shared_ptr<const Template> _bomb;
  bool _dead = false;
  bool _freeze = false;
  Ref<AnimController> _animator;
  std::vector<Ref<BodyColliderUc>> _bodyColliders;
  std::vector<Ref<SmartBodyColliderUc>> _smartbodyColliders;
  Transform* _transform = nullptr;
  float _startYPos = 0;
  float _animationOffset = 0;
  Ref<PuppetControllerUc> _puppetControllerUc;
  bool _isQueueShootGun = false;
  bool _initialized = false;
  int _damageCount = 0;
  bool _bodyKicked = false;
  bool _armKicked = false;
};

}  // namespace shardshot
