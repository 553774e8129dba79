/*
 * Binding stores one matrix per bone, and drawing or baking combines it with the current
 * transforms to move the vertices. DrawnMesh returns the shared mesh, the cached pose or a freshly
 * skinned one, while BakeMesh runs the same matrices into the caller's mesh and leaves the cache
 * alone. Weights go in before Rebind, which reads them to decide whether the piece hangs from one
 * bone. World and mesh versions tell when the cache is stale.
 */
#include "engine/anim/SkinnedMeshRenderer.h"

#include "engine/core/SceneObject.h"

namespace shardshot {

void SkinnedMeshRenderer::Describe(Fields& f) {
  MeshRenderer::Describe(f);
  f("bones", bones);
}

void SkinnedMeshRenderer::Awake() {
  MeshRenderer::Awake();
  if (!_bound && !bones.empty()) Rebind();
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<const Mesh> mesh, std::vector<BoneWeights> weights) {
  SetMesh(std::move(mesh));
  _weights = std::move(weights);
  // The same mesh with new weights would still match by address and version, so the cached pose is
  // dropped here.
  _posedFrom = nullptr;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& newBones) {
  bones.clear();
  for (Transform* b : newBones) bones.push_back(b->Object().GetTransformRef());
  Rebind();
}

void SkinnedMeshRenderer::Rebind() {
  const Transform& self = GetTransform();
  const Mat4& toWorld = self.LocalToWorld();
  _bindPoses.clear();
  // A missing bone gets an identity entry to keep the indices in step with `bones`.
  for (const auto& b : bones) _bindPoses.push_back(b ? b->WorldToLocal() * toWorld : Mat4(1));
  _chain.clear();
  const Transform* bone = bones.size() == 1 || _weights.empty() ? (bones.empty() ? nullptr : bones[0].Get()) : nullptr;
  if (bone && self.IsChildOf(*bone)) {
    for (const Transform* t = &self; t != bone; t = t->Parent())
      _chain.push_back({t, t->LocalPosition(), t->LocalRotation(), t->LocalScale()});
  }
  _bound = true;
  _posedFrom = nullptr;
}

// With every link unmoved, this object sits in the bone's space as it did at bind, so the skin
// matrix would be the identity however the bone moves.
bool SkinnedMeshRenderer::HangsStraightUnderItsBone() const {
  if (_chain.empty()) return false;
  // Walk up from this object: the same objects, each with the local pose it had at bind (set
  // values compare exactly), and then the bone.
  const Transform* t = &GetTransform();
  for (const Link& link : _chain) {
    // Links are never null, so running out of parents fails the first test before `t` is followed.
    if (t != link.transform || t->LocalPosition() != link.position || t->LocalRotation() != link.rotation ||
        t->LocalScale() != link.scale)
      return false;
    t = t->Parent();
  }
  return t && t == bones[0].RawUnchecked() && bones[0].IsAlive();
}

bool SkinnedMeshRenderer::SkinMatrices(std::vector<Mat4>& out) const {
  Mat4 fromWorld = GetTransform().WorldToLocal();
  out.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const Transform* b = bones[i].Get();
    if (!b) return false;
    // Read right to left: bind mesh space, bone, world, this object now. A bone raised by 1 gives
    // a shift of 1; if this object rose with it, the two cancel.
    out[i] = fromWorld * b->LocalToWorld() * _bindPoses[i];
  }
  return true;
}

void SkinnedMeshRenderer::Skin(const std::vector<Mat4>& matrices, Mesh& out) const {
  const Mesh& src = *GetMesh();
  if (_posedFrom != &src || _posedFromVersion != src.version || &out != _posed.get()) {
    out.colors = src.colors;
    out.uvs = src.uvs;
    out.indices = src.indices;
  }
  size_t n = src.positions.size();
  out.positions.resize(n);
  out.normals.resize(src.normals.size());
  // A weight count that differs from the vertex count, zero included, puts the whole mesh on the
  // first bone.
  bool rigid = _weights.size() != n;
  for (size_t v = 0; v < n; ++v) {
    Mat4 m;
    if (rigid) {
      m = matrices[0];
    } else {
      const BoneWeights& w = _weights[v];
      // Weights are not normalised here: a sum of 0.5 would pull vertices halfway to the origin.
      m = Mat4(0);
      for (int k = 0; k < 4; ++k)
        if (w.weights[k] != 0) m += matrices[static_cast<size_t>(w.bones[k])] * w.weights[k];
    }
    out.positions[v] = Vec3(m * Vec4(src.positions[v], 1));
    if (v < src.normals.size()) out.normals[v] = math::SafeNormalize(glm::mat3(m) * src.normals[v]);
  }
  out.RecalculateBounds();
  ++out.version;
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::DrawnMesh() const {
  const auto& mesh = GetMesh();
  if (!mesh) return MeshRenderer::DrawnMesh();
  if (!_bound || bones.empty() || HangsStraightUnderItsBone()) return mesh;
  bool fresh = _posed && _posedFrom == mesh.get() && _posedFromVersion == mesh->version &&
               _posedVersions.size() == bones.size() + 1 && _posedVersions[0] == GetTransform().WorldVersion();
  for (size_t i = 0; fresh && i < bones.size(); ++i)
    fresh = bones[i] && _posedVersions[i + 1] == bones[i]->WorldVersion();
  if (fresh) return _posed;
  if (!SkinMatrices(_matrices)) return mesh;  // a bone is gone: the bind pose stays
  if (!_posed) _posed = std::make_shared<Mesh>();
  Skin(_matrices, *_posed);
  // Recorded only after Skin, which compares the old values to decide whether colours, uvs and
  // indices need copying.
  _posedFrom = mesh.get();
  _posedFromVersion = mesh->version;
  _posedVersions.assign(1, GetTransform().WorldVersion());
  for (const auto& b : bones) _posedVersions.push_back(b->WorldVersion());
  return _posed;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  const auto& mesh = GetMesh();
  if (!mesh) {
    out = Mesh();
    return;
  }
  std::vector<Mat4> matrices;
  if (!_bound || bones.empty() || !SkinMatrices(matrices)) {
    out = *mesh;
    ++out.version;
    return;
  }
  out.colors = mesh->colors;
  out.uvs = mesh->uvs;
  out.indices = mesh->indices;
  Skin(matrices, out);
}

std::shared_ptr<Mesh> SkinnedMeshRenderer::BakeMesh() const {
  auto mesh = std::make_shared<Mesh>();
  BakeMesh(*mesh);
  return mesh;
}

}  // namespace shardshot
