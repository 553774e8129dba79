#pragma once
// A mesh piece bound to bones: each vertex follows up to four bones by weight, from the pose the
// bones had when the piece was bound. A piece bound to one bone only that hangs below that bone,
// unmoved since it was bound, is drawn as its shared mesh (the bone carries it), so pieces that share a mesh are
// still drawn in one instanced batch; any other piece is skinned on the processor when its
// bones have moved. The current pose can be baked into a static mesh with the same look.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"

namespace shardshot {

/// Up to four bones (indices into the renderer's bone list) and their weights for one vertex.
struct BoneWeights {
  std::array<int, 4> bones{0, 0, 0, 0};
  std::array<float, 4> weights{1, 0, 0, 0};
};

class SkinnedMeshRenderer : public MeshRenderer {
  SHARDSHOT_COMPONENT(SkinnedMeshRenderer)
 public:
  /// Authored: the bones, as paths from the template root ("Hips/Chest").
  std::vector<Ref<Transform>> bones;

  void Describe(Fields& f) override;
  void Awake() override;

  /// The mesh in its bind pose and, per vertex, its bones; no weights put every vertex on the
  /// first bone.
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh, std::vector<BoneWeights> weights = {});
  const std::shared_ptr<const Mesh>& SharedMesh() const { return GetMesh(); }
  const std::vector<BoneWeights>& Weights() const { return _weights; }
  /// Binds to these bones in the pose they (and this object) have now.
  void SetBones(const std::vector<Transform*>& newBones);
  /// Takes the pose the bones and this object have now as the bind pose.
  void Rebind();

  /// The mesh as drawn now, in this object's local space.
  std::shared_ptr<const Mesh> DrawnMesh() const override;
  /// Writes the current pose into `out` in this object's local space: drawn at this object's
  /// transform it covers exactly what the skinned piece covers now.
  void BakeMesh(Mesh& out) const;
  /// The current pose as a new static mesh.
  std::shared_ptr<Mesh> BakeMesh() const;

 private:
  /// Mesh space now -> mesh space at bind, per bone; false when a bone is gone.
  bool SkinMatrices(std::vector<Mat4>& out) const;
  bool HangsStraightUnderItsBone() const;
  void Skin(const std::vector<Mat4>& matrices, Mesh& out) const;

  std::vector<BoneWeights> _weights;
  std::vector<Mat4> _bindPoses;  // per bone: this object's bind space -> the bone's space
  bool _bound = false;
  // For a piece below its only bone: the objects between (itself included) and their local
  // poses at bind.
  struct Link {
    const Transform* transform;  // compared, never followed: the walk starts from this object
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  std::vector<Link> _chain;

  mutable std::shared_ptr<Mesh> _posed;
  mutable std::vector<unsigned> _posedVersions;  // this object's and each bone's, when posed
  mutable const Mesh* _posedFrom = nullptr;
  mutable unsigned _posedFromVersion = 0;
  mutable std::vector<Mat4> _matrices;
};

}  // namespace shardshot
