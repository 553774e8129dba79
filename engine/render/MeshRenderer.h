#pragma once
// Shows a mesh with a material at its object's transform. Renderers that share a mesh are drawn
// together in one instanced batch whatever their colours, so thousands of voxel cubes cost a
// handful of draw calls. A renderer without a mesh of its own draws its object's MeshHolder.
// A skinned renderer derives from this and overrides DrawnMesh() with its current pose.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"

namespace shardshot {

class MeshRenderer : public Component, public RenderedMesh {
  SHARDSHOT_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<const Mesh> mesh, const Material& material);

  /// The renderer's own mesh (null: the object's MeshHolder's).
  const std::shared_ptr<const Mesh>& GetMesh() const { return _mesh; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
  /// The look: editable in place (a hit flash), or copied onto another renderer.
  const Material& GetMaterial() const { return _material; }
  Material& GetMaterial() { return _material; }
  void SetMaterial(const Material& material) { _material = material; }

  /// The mesh drawn this frame.
  virtual std::shared_ptr<const Mesh> DrawnMesh() const;
  /// Bounds of the drawn mesh in world space (axis aligned, enclosing the rotated box).
  Bounds WorldBounds() const;

  // RenderedMesh: what the mesh raycast sees.
  const Mesh* CurrentMesh() const override { return DrawnMesh().get(); }
  Mat4 MeshToWorld() const override;
  bool IsVisible() const override { return IsActiveAndEnabled(); }
  int MeshLayer() const override;

  /// Authored: "mesh" names a built-in primitive ("Cube", "Plane", "Quad", "Sphere").
  void Describe(Fields& f) override;
  void Awake() override;

 private:
  std::shared_ptr<const Mesh> _mesh;
  Material _material;
  std::string _primitive;
};

}  // namespace shardshot
