/*
 * Works out which mesh a renderer shows and where it lies in the world. Its own mesh comes first,
 * then the object's MeshHolder, then null. The name that Describe reads becomes a mesh only in
 * Awake, so it must be set by then.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/render/MeshHolder.h"
#include "engine/render/Primitives.h"

namespace shardshot {

MeshRenderer::MeshRenderer(std::shared_ptr<const Mesh> mesh, const Material& material)
    : _mesh(std::move(mesh)), _material(material) {}

std::shared_ptr<const Mesh> MeshRenderer::DrawnMesh() const {
  // A renderer not yet on an object has no holder to search, so it returns its null mesh.
  if (_mesh || !HasObject()) return _mesh;
  if (auto* holder = GetComponent<MeshHolder>()) return holder->GetMesh();
  return nullptr;
}

Mat4 MeshRenderer::MeshToWorld() const { return GetTransform().LocalToWorld(); }

int MeshRenderer::MeshLayer() const { return Object().Layer(); }

Bounds MeshRenderer::WorldBounds() const {
  auto mesh = DrawnMesh();
  // With no mesh the box shrinks to a point at the object's position.
  if (!mesh) return {GetTransform().Position(), GetTransform().Position()};
  const Mat4& m = GetTransform().LocalToWorld();
  Vec3 center = Vec3(m * Vec4(mesh->bounds.Center(), 1));
  Vec3 half = mesh->bounds.Size() * 0.5f;
  // Extent of the rotated box: |M| applied to the half size.
  Vec3 extent = glm::abs(Vec3(m[0])) * half.x + glm::abs(Vec3(m[1])) * half.y + glm::abs(Vec3(m[2])) * half.z;
  return {center - extent, center + extent};
}

void MeshRenderer::Describe(Fields& f) {
  f("mesh", _primitive);
  f("material", _material);
}

void MeshRenderer::Awake() {
  // A mesh set before Awake wins over the authored name.
  if (_mesh || _primitive.empty()) return;
  _mesh = Primitives::Named(_primitive);
  if (!_mesh)
    Log::Error("MeshRenderer on '{}': no built-in mesh named '{}' (Cube, Plane, Quad, Sphere)",
               GetTransform().PathFromRoot(), _primitive);
}

}  // namespace shardshot
