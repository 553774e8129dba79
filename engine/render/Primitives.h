#pragma once
// Built-in meshes. Each call returns the same shared mesh, so every renderer showing a cube
// shares one mesh and the renderer can draw them all in one instanced batch. Triangles wind
// clockwise seen from outside (the left-handed convention); normals are flat per face.
#include <memory>
#include <string_view>

#include "engine/core/Mesh.h"

namespace shardshot {

class Primitives {
 public:
  /// A unit cube centred on the origin (-0.5 .. 0.5 on every axis).
  static std::shared_ptr<const Mesh> Cube();
  /// A unit square in the XZ plane facing up (+y), centred on the origin.
  static std::shared_ptr<const Mesh> Plane();
  /// A unit square in the XY plane facing the viewer who looks along +z.
  static std::shared_ptr<const Mesh> Quad();
  /// A low-poly sphere of diameter 1.
  static std::shared_ptr<const Mesh> Sphere();
  /// The primitive with this name ("Cube", "Plane", "Quad", "Sphere"), or null.
  static std::shared_ptr<const Mesh> Named(std::string_view name);

  /// A fresh box mesh with flat faces, for meshes that are edited afterwards.
  static Mesh MakeBox(const Vec3& size, const Color& color = Color(1));
};

}  // namespace shardshot
