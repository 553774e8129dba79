/*
 * Rebuilds a mesh's bounds and normals from its positions and indices; version is left for the
 * caller to bump.
 */
#include "engine/core/Mesh.h"

namespace shardshot {

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds = {};
    return;
  }
  bounds = {positions[0], positions[0]};
  for (const Vec3& p : positions) bounds.Encapsulate(p);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3& a = positions[indices[i]];
    const Vec3& b = positions[indices[i + 1]];
    const Vec3& c = positions[indices[i + 2]];
    // Left unnormalised, its length is twice the triangle's area, so larger triangles weigh more
    // in the average.
    Vec3 n = glm::cross(b - a, c - a);
    normals[indices[i]] += n;
    normals[indices[i + 1]] += n;
    normals[indices[i + 2]] += n;
  }
  for (Vec3& n : normals) n = math::SafeNormalize(n);
}

}  // namespace shardshot
