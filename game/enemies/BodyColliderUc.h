#pragma once
// One body part of an enemy: health in layers of mesh pieces, outermost first. Every hit costs
// health; each time health drops past a layer's share, that layer's pieces come loose as physics
// bodies. A part with a weak point (reactor) goes off with a banner, slow motion, an explosion and
// a damage wave when its health runs out; immortal parts keep their core and can be destroyed
// again and again, and the third time kills the enemy.
#include <array>
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/props/BlastTarget.h"

namespace shardshot {

class BoxCollider;
class CapsuleCollider;
class EnemyUc;
class MeshHolder;
class MeshRenderer;
class Rigidbody;
class SkinnedMeshRenderer;

class BodyColliderUc : public Component, public BlastTarget {
  SHARDSHOT_COMPONENT(BodyColliderUc)
 public:
  /// Hit reaction of the part.
  enum class AnimationType { None = 0, BodyKick = 1, LeftKick = 2, RightKick = 3, LegsKick = 4, HeadKick = 5 };
  /// Trigger fired when the part is destroyed.
  enum class AfterAnimationType { None = 0, Crawl = 1, Shield = 2 };
  /// Whether the part's core survives its destruction.
  enum class ImmortalityType { None = 0, Full = 1, Dependent = 2 };
  using DamageAnimationType = shardshot::DamageAnimationType;

  /// One authored layer: the mesh pieces that break off together.
  struct LayerStruct {
    std::string name;
    std::vector<Ref<SkinnedMeshRenderer>> skinnedMeshRenderers;
    void Describe(Fields& f);
  };

  /// One piece at run time: the animated mesh and its baked static copy with its own body.
  struct ExtendedSkinnedMeshRenderer {
    Ref<SkinnedMeshRenderer> _skinnedMeshRenderer;
    Ref<MeshRenderer> _meshRenderer;
    Ref<BoxCollider> _boxCollider;
    Ref<Rigidbody> _rigidbody;
    Ref<Transform> _transform;

    /// Bakes the piece's pose into its static copy and readies a hidden kinematic body for it.
    ExtendedSkinnedMeshRenderer(SkinnedMeshRenderer& skinnedMeshRenderer, MeshRenderer& meshRenderer,
                                MeshHolder& meshHolder, BoxCollider& boxCollider, Rigidbody& rigidbody,
                                float colliderMultiply, float drag, const Vec3& addRelativePosition);
    /// Swaps the animated piece for its static copy and lets it fall loose (once).
    void ActivatePhysics(bool beautifulDestroy);
  };

  /// One layer at run time.
  struct ExtendedLayerStruct {
    std::vector<ExtendedSkinnedMeshRenderer> _extendedSkinnedMeshRenderers;
    bool _destroyed = false;
    std::string _name;

    explicit ExtendedLayerStruct(std::string name) : _name(std::move(name)) {}
    /// Appends a piece.
    void Add(ExtendedSkinnedMeshRenderer piece) { _extendedSkinnedMeshRenderers.push_back(std::move(piece)); }
    /// Releases every piece of the layer.
    void Destroy(bool beautifulDestroy);
  };

  // Trigger ids fired on the enemy's animation controller.
  static inline const int BodyKickKey = AnimController::StringToHash("BodyKick");
  static inline const int LeftKickKey = AnimController::StringToHash("LeftKick");
  static inline const int RightKickKey = AnimController::StringToHash("RightKick");
  static inline const int LegsKickKey = AnimController::StringToHash("LegsKick");
  static inline const int CrawlKey = AnimController::StringToHash("Crawl");
  static inline const int ShieldKey = AnimController::StringToHash("Shield");
  static inline const int HeadKickKey = AnimController::StringToHash("HeadKick");

  // Authored.
  bool lightEnemy = false;
  bool disableSlowMotion = false;  // kept for templates; the part never reads it
  float delay = 0;
  float slowMotionForce = 0;
  Vec3 addRelativePosition{0};
  bool beautifulDestroy = true;
  bool reportHighDamage = false;
  float colliderMultiply = 1;
  bool getCoins = false;
  bool bonusBoss = false;
  ImmortalityType immortality = ImmortalityType::None;
  float testDrag = 2;
  int layerHealth = 0;
  float waveRadius = 0;
  std::vector<LayerStruct> layers;
  Ref<SceneObject> reactor;
  bool customReactor = false;
  bool achillesHeel = false;
  Ref<BodyColliderUc> bindBodyCollider;
  AnimationType animationType = AnimationType::None;
  AfterAnimationType afterAnimationType = AfterAnimationType::None;

  void Describe(Fields& f) override;
  /// Tags the part, caches the enemy and builds every piece.
  void Start() override;

  /// Applies one hit of `damage`; throws std::out_of_range for an unknown damage type.
  void Destroy(int damage, DamageAnimationType damageAnimationType) override;
  /// Empties all health at once as a gun hit, without the custom-reactor exemption.
  void FullDestroy();
  /// The enemy's death: breaks every layer and removes the part at once.
  void SuperDestroy();
  /// Removes the capsule collider and this component.
  void DestroyThis();
  /// Whether hits drop coins.
  bool CoinsState() const { return getCoins; }
  /// The part's hit reaction.
  AnimationType GetAnimationType() const { return animationType; }

  /// Editor commands: hide or show every layer, or layer `index` only (out_of_range beyond).
  void HideAll();
  void ShowAll();
  void HideSkinnedIndex(size_t index);
  void ShowSkinnedIndex(size_t index);

  // Run-time state, readable for tests and tools.
  int Health() const { return _health; }
  int StartHealth() const { return _startHealth; }
  int DamagedCount() const { return _damaged; }
  /// True once the part has been destroyed (its removal completes at the end of the frame).
  bool Removed() const { return _gone; }
  const std::vector<ExtendedLayerStruct>& ExtendedLayers() const { return _extendedLayer; }

 private:
  void Setup();
  void BreakLayersFor(int health);
  void PartDestroyed(DamageAnimationType damageAnimationType);
  bool CoreIsImmortal() const;
  void SetLayerVisible(size_t index, bool visible);
  void RemoveCapsule();

  std::vector<ExtendedLayerStruct> _extendedLayer;
  Ref<CapsuleCollider> _capsuleCollider;
  Ref<EnemyUc> _enemy;
  Ref<AnimController> _animator;
  int _health = 0;
  int _startHealth = 0;
  int _damaged = 0;
  bool _setUp = false;
  bool _gone = false;
  bool _goingOff = false;  // in its own reactor sequence  // DestroyThis ran: removal takes effect at the end of the frame
};

template <>
struct EnumNames<BodyColliderUc::AnimationType> {
  static constexpr std::array names{"None", "BodyKick", "LeftKick", "RightKick", "LegsKick", "HeadKick"};
};
template <>
struct EnumNames<BodyColliderUc::AfterAnimationType> {
  static constexpr std::array names{"None", "Crawl", "Shield"};
};
template <>
struct EnumNames<BodyColliderUc::ImmortalityType> {
  static constexpr std::array names{"None", "Full", "Dependent"};
};

}  // namespace shardshot
