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
#include "engine/render/Camera.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/props/BlastTarget.h"

namespace shardshot {

class EnemyUc;
class MeshCollider;
class PartColliderUc;
class Rigidbody;
class SkinnedMeshRenderer;

class SmartBodyColliderUc : public Component, public BlastTarget {
  SHARDSHOT_COMPONENT(SmartBodyColliderUc)
 public:
  using AnimationType = BodyColliderUc::AnimationType;

  /// One piece not yet broken off.
  struct PartBody {
    PartBody(SkinnedMeshRenderer& skinnedMesh, PartColliderUc& logic, MeshCollider& pieceCollider);
    Ref<SkinnedMeshRenderer> SkinnedMesh;
    Ref<PartColliderUc> Logic;
    Ref<MeshCollider> PieceCollider;  // a convex collider on the piece, disabled
  };

  // Trigger and state ids on the enemy's animation controller: the layered part's, one set for
  // both damage models.
  static constexpr const int& BodyKickKey = BodyColliderUc::BodyKickKey;
  static constexpr const int& LeftKickKey = BodyColliderUc::LeftKickKey;
  static constexpr const int& RightKickKey = BodyColliderUc::RightKickKey;
  static constexpr const int& LegsKickKey = BodyColliderUc::LegsKickKey;
  static constexpr const int& CrawlKey = BodyColliderUc::CrawlKey;
  static constexpr const int& ShieldKey = BodyColliderUc::ShieldKey;
  static constexpr const int& HeadKickKey = BodyColliderUc::HeadKickKey;

  /// How far a shot is followed through the rendered meshes.
  static constexpr float ShotReach = 20;
  /// Pieces a blast breaks off: from MinBlastPieces up to, not including, MaxBlastPieces.
  static constexpr int MinBlastPieces = 20;
  static constexpr int MaxBlastPieces = 40;
  /// The push a shot gives the part's own body, in world axes.
  static constexpr Vec3 HitPush{0, 0, -900};
  /// How fast a light enemy is pushed back by a body shot, along the part's backward axis.
  static constexpr float LightKickSpeed = 3;

  // Authored (the lists by the collider tool).
  std::vector<Ref<SkinnedMeshRenderer>> externalRenderers;
  std::vector<Ref<SkinnedMeshRenderer>> mainRenders;
  bool getCoins = false;  // copied from the part's BodyColliderUc at start-up
  bool lightEnemy = false;
  AnimationType reactorAnimationType = AnimationType::None;

  void Describe(Fields& f) override;
  /// Tags the part "Enemy", finds its enemy and gives every piece its PartColliderUc.
  void Start() override;

  /// One shot of a queue-fire gun along `ray`: reports the part, breaks the piece the ray
  /// meets first, pushes the part and, on a light enemy's body, the enemy.
  void Shoot(const Ray& ray);
  /// Follows `ray` through the rendered meshes and breaks what it meets first: a piece, another
  /// queue-fire part (which takes the shot) or a weak point.
  void RepeatShoot(const Ray& ray);
  /// Reports the body part hit to the level's tasks.
  void AchievementShoot();
  /// Blast damage: breaks off 20 to 39 pieces, first in list order; the values are not used.
  void Destroy(int damage, DamageAnimationType damageAnimationType) override;
  /// Breaks the whole part apart (every piece released, the core removed) and returns its enemy.
  EnemyUc* ExplosionReactor();
  /// The reaction to `animationType`: its trigger and the enemy's knock-back (throws
  /// std::out_of_range beyond HeadKick).
  void PlayAnimation(AnimationType animationType);
  /// Sets the part's hit reaction.
  void SetAnimation(AnimationType animationType) { reactorAnimationType = animationType; }
  /// Editor commands: hide or show every breakable piece.
  void HideSkinnedIndex0();
  void ShowSkinnedIndex0();

  // Run-time state, readable for tests and tools.
  const std::vector<PartBody>& Parts() const { return _parts; }
  /// True once start-up found the part's BodyColliderUc and prepared its pieces.
  bool Ready() const { return _ready; }

 private:
  bool Setup();
  void Forget(const SkinnedMeshRenderer* piece);
  void SetPiecesVisible(bool visible);

  std::vector<PartBody> _parts;
  Ref<EnemyUc> _root;
  Ref<AnimController> _animator;
  Ref<Rigidbody> _rigidbody;
  bool _setUp = false;
  bool _ready = false;
  bool _following = false;  // inside RepeatShoot: a shot passed back here is not taken again
};

}  // namespace shardshot
