/*
 * Finds the nearest triangle a ray hits among the visible meshes of active objects, using render
 * data and not the physics world. Cast first collects the meshes whose world box the ray enters
 * within range, then sorts them by entry distance. It tests their triangles in that order, in mesh
 * space, and each hit shortens the range for the rest. The search ends at the first box that
 * starts beyond the best hit.
 */
#include "engine/physics/MeshRaycast.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"

namespace shardshot {

namespace {

// Where the ray enters the box, if it does before `limit`.
bool EntersBox(const Vec3& origin, const Vec3& dir, const Bounds& box, float limit, float& enter) {
  // The span from near to far is the part of the ray inside the faces checked so far. Along x from
  // 0, a box from 2 to 5 with limit 10 leaves 2 to 5; with limit 1, far is below near and the box
  // is missed. Starting near at 0 drops boxes behind the origin and gives 0 for a ray that starts
  // inside.
  float near = 0, far = limit;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to these two faces never crosses them, so it must already lie between them;
    // dividing by the tiny component would give infinities or NaN.
    if (std::abs(dir[axis]) < 1e-12f) {
      if (origin[axis] < box.min[axis] || origin[axis] > box.max[axis]) return false;
      continue;
    }
    float t0 = (box.min[axis] - origin[axis]) / dir[axis];
    float t1 = (box.max[axis] - origin[axis]) / dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return false;
  }
  enter = near;
  return true;
}

Bounds WorldBounds(const Mesh& mesh, const Mat4& toWorld) {
  Bounds local = mesh.bounds;
  // Bounds left at zero by whoever built the mesh are worked out here.
  if (local.min == local.max && !mesh.positions.empty()) {
    local = {mesh.positions[0], mesh.positions[0]};
    for (const Vec3& p : mesh.positions) local.Encapsulate(p);
  }
  Bounds out;
  for (int i = 0; i < 8; ++i) {
    Vec3 corner((i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                (i & 4) ? local.max.z : local.min.z);
    Vec3 p(toWorld * Vec4(corner, 1));
    if (i == 0) out = {p, p};
    out.Encapsulate(p);
  }
  return out;
}

struct Candidate {
  float enter;
  RenderedMesh* mesh;
  Component* component;
  const Mesh* data;
  Mat4 toWorld;
};

}  // namespace

std::optional<MeshRaycastHit> MeshRaycast::Cast(const Engine& engine, const Vec3& origin, const Vec3& direction,
                                                float maxDistance, unsigned layerMask) {
  Vec3 dir = math::SafeNormalize(direction);
  // Written as a negated comparison so that a NaN distance is turned away too.
  if (dir == Vec3(0) || !(maxDistance > 0)) return std::nullopt;

  std::vector<Candidate> candidates;
  for (SceneObject* object : engine.Objects()) {
    if (!object->ActiveInHierarchy()) continue;
    for (const auto& c : object->Components()) {
      RenderedMesh* rendered = c->AsRenderedMesh();
      if (!rendered || c->IsDestroyed() || !rendered->IsVisible()) continue;
      int layer = rendered->MeshLayer();
      if (layer < 0 || layer >= Layers::Count || !(layerMask & Layers::Mask(layer))) continue;
      const Mesh* mesh = rendered->CurrentMesh();
      if (!mesh || mesh->TriangleCount() == 0) continue;
      Mat4 toWorld = rendered->MeshToWorld();
      float enter;
      if (!EntersBox(origin, dir, WorldBounds(*mesh, toWorld), maxDistance, enter)) continue;
      candidates.push_back({enter, rendered, c.get(), mesh, toWorld});
    }
  }
  // Stable, so that boxes with equal entry, such as several around the origin with 0, keep the
  // order of the engine's objects.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.enter < b.enter; });

  std::optional<MeshRaycastHit> best;
  float bestDistance = maxDistance;
  for (const Candidate& k : candidates) {
    if (k.enter > bestDistance) break;  // nothing further away can be nearer
    // In mesh space the ray keeps its parameter: t there is the world distance here.
    Mat4 toMesh = glm::inverse(k.toWorld);
    Vec3 o(toMesh * Vec4(origin, 1));
    // The zero leaves out translation, and d must not be normalized. Under a mesh scale of 2 it
    // has length 0.5, so a point 4 away in the world is 2 away in mesh space and t is still 2 /
    // 0.5 = 4.
    Vec3 d(toMesh * Vec4(dir, 0));
    const auto& pos = k.data->positions;
    const auto& idx = k.data->indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      if (idx[i] >= pos.size() || idx[i + 1] >= pos.size() || idx[i + 2] >= pos.size()) continue;
      const Vec3& a = pos[idx[i]];
      Vec3 e1 = pos[idx[i + 1]] - a, e2 = pos[idx[i + 2]] - a;
      Vec3 p = glm::cross(d, e2);
      float det = glm::dot(e1, p);
      // Near zero, the ray runs along the triangle's plane or the triangle has no area. Testing
      // the absolute value lets both faces be hit.
      if (std::abs(det) < 1e-12f) continue;
      float inv = 1 / det;
      Vec3 s = o - a;
      // u and v are the hit point's weights on the second and third corners; it lies in the
      // triangle when neither is negative and their sum is at most 1.
      float u = glm::dot(s, p) * inv;
      if (u < 0 || u > 1) continue;
      Vec3 q = glm::cross(s, e1);
      float v = glm::dot(d, q) * inv;
      if (v < 0 || u + v > 1) continue;
      float t = glm::dot(e2, q) * inv;
      // Only a strictly greater t is dropped, so a hit at exactly maxDistance counts, and of two
      // equal hits the later one tested wins.
      if (t < 0 || t > bestDistance) continue;
      bestDistance = t;
      MeshRaycastHit hit;
      hit.mesh = k.mesh;
      hit.component = k.component;
      hit.distance = t;
      hit.point = origin + dir * t;
      hit.triangle = static_cast<int>(i / 3);
      // The inverse transpose keeps the normal perpendicular to the surface under uneven scale,
      // where the plain matrix would tilt it. The next line turns it against the ray, since either
      // face may have been hit.
      Vec3 n = math::SafeNormalize(glm::transpose(glm::inverse(glm::mat3(k.toWorld))) * glm::cross(e1, e2));
      hit.normal = glm::dot(n, dir) > 0 ? -n : n;
      best = hit;
    }
  }
  return best;
}

}  // namespace shardshot
