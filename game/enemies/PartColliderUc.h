#pragma once
// One breakable piece of a queue-fire body part. Until it is hit the piece is nothing but its
// animated skinned mesh; released, it is baked into a static copy in its current pose, moved to
// the debris layer and thrown as a loose box, and its skinned renderer goes. A piece is
// released once; hits on it after that are ignored.
#include "engine/core/Component.h"

namespace shardshot {

class MeshCollider;
class MeshHolder;
class MeshRenderer;
class SkinnedMeshRenderer;

class PartColliderUc : public Component {
  SHARDSHOT_COMPONENT(PartColliderUc)
 public:
  /// Speed of the throw per unit of distance between the piece and its part.
  static constexpr float FlyingSpeed = 5;
  /// One in this many released pieces drops coins, when its part drops coins at all.
  static constexpr int CoinChance = 6;

  /// The body part's transform; a released piece is thrown relative to it.
  Ref<Transform> root;

  /// Clears out other pieces' components below, caches the skinned piece, readies its hidden copy.
  void Awake() override;
  /// Releases the piece (once): debris layer, a fragment, maybe coins, the baked copy thrown.
  void DestroyPart(bool getCoins);
  /// Detaches the piece and throws it by 5 x (root - piece) as an instant velocity change.
  void FlyingAway();
  /// Whether the piece has been released.
  bool Released() const { return _destroy; }

 private:
  Ref<SkinnedMeshRenderer> _skinnedMeshRenderer;
  Ref<MeshRenderer> _renderer;
  Ref<MeshCollider> _collider;
  Ref<MeshHolder> _filter;
  bool _destroy = false;
};

}  // namespace shardshot
