#pragma once
// The damage model of an enemy's body part while a queue-fire gun is equipped. It has no health:
// every shot follows the aim ray through the rendered meshes to the first visible piece and
// breaks exactly that piece off; a blast breaks off 20 to 39 pieces at once, and the enemy's
// death (or a weak point's) breaks off every piece and the core. Each breakable piece carries a
// PartColliderUc, which turns the animated piece into a loose physics body when it is released;
// the piece is baked into a static mesh only then, so an enemy costs nothing until it is hit.
//
// The piece lists come from the collider tool (BodyCollidersUpdaterUc): `externalRenderers` are
// the outer shells (layers 1 to 5), `mainRenders` the core (layer 0).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/SmartBodyPart.h"

namespace shardshot {

class AnimController;
class Collider;
class EnemyUc;
class MeshCollider;
class PartColliderUc;
class Rigidbody;
class SkinnedMeshRenderer;

class SmartBodyColliderUc : public Component, public SmartBodyPart {
  SHARDSHOT_COMPONENT(SmartBodyColliderUc)
 public:
  using AnimationType = BodyColliderUc::AnimationType;

  /// One piece not yet broken off.
  struct PartBody {
    Ref<SkinnedMeshRenderer> SkinnedMesh;
    Ref<PartColliderUc> Logic;
    Ref<MeshCollider> PieceCollider;  // a convex collider on the piece, disabled
  };

  // Trigger and state ids on the enemy's animation controller.
  static inline const int BodyKickKey = AnimController::StringToHash("BodyKick");
  static inline const int LeftKickKey = AnimController::StringToHash("LeftKick");
  static inline const int RightKickKey = AnimController::StringToHash("RightKick");
  static inline const int LegsKickKey = AnimController::StringToHash("LegsKick");
  static inline const int CrawlKey = AnimController::StringToHash("Crawl");
  static inline const int ShieldKey = AnimController::StringToHash("Shield");
  static inline const int HeadKickKey = AnimController::StringToHash("HeadKick");

  // Authored (the lists by the collider tool).
  std::vector<Ref<SkinnedMeshRenderer>> externalRenderers;
  std::vector<Ref<SkinnedMeshRenderer>> mainRenders;
  bool getCoins = false;  // copied from the part's BodyColliderUc at start-up
  bool lightEnemy = false;
  AnimationType reactorAnimationType = AnimationType::None;

  void Describe(Fields& f) override;
  /// Blast damage: breaks off 20 to 39 pieces; the values are not used.
  void Destroy(int damage, DamageAnimationType damageAnimationType) override;
  /// Breaks the whole part apart and returns its enemy.
  EnemyUc* ExplosionReactor() override;
};

}  // namespace shardshot
