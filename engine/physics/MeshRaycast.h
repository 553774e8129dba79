#pragma once
// The renderer raycast: the first drawn mesh along a ray. It walks every visible component that
// draws a mesh (RenderedMesh) on a layer of the mask, tests its world bounds first and then its
// triangles, both sides, on the processor. Skinned meshes are seen in the pose they are drawn in,
// because each renderer gives its current mesh on every cast.
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"

namespace shardshot {

class Component;
class Engine;

struct MeshRaycastHit {
  RenderedMesh* mesh = nullptr;
  Component* component = nullptr;  // the same renderer, as a component
  Vec3 point{0};
  Vec3 normal{0};                  // of the triangle hit, facing the ray's origin
  float distance = 0;
  int triangle = -1;               // index of the triangle in the mesh
};

class MeshRaycast {
 public:
  /// The nearest triangle of a visible rendered mesh on a layer of the mask within maxDistance.
  static std::optional<MeshRaycastHit> Cast(const Engine& engine, const Vec3& origin, const Vec3& direction,
                                            float maxDistance, unsigned layerMask);
};

}  // namespace shardshot
