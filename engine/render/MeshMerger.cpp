#include "engine/render/MeshMerger.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/core/Platform.h"

namespace shardshot {
namespace {

// A vertex's place rounded to a tenth of a millimetre, so corners that meet are found equal.
using PlaceKey = std::tuple<int, int, int>;
PlaceKey Place(const Vec3& p) {
  return {static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
          static_cast<int>(std::lround(p.z * 1e4f))};
}
struct PlaceHash {
  size_t operator()(const PlaceKey& k) const {
    return static_cast<size_t>(std::get<0>(k)) * 73856093u ^ static_cast<size_t>(std::get<1>(k)) * 19349663u ^
           static_cast<size_t>(std::get<2>(k)) * 83492791u;
  }
};

// An affine matrix applied to a point, spelled out so that it stays inline in the hot loop.
inline Vec3 Apply(const Mat4& m, const Vec3& p) {
  return Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
}

void Pack(const Vec4& v, uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(std::clamp(v[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Moves `count` copies of a small mesh into world space, lit and fogged, leaving out the
// triangles that face away from the eye. Safe to run on several threads at once, each with its
// own part.
void MergeCopies(const MergeMesh& g, const MergeShading& shading, bool useColors, const InstanceData* instances,
                 size_t count, MeshMerger::Part& out) {
  out.vertices.clear();
  out.indices.clear();
  uint32_t emitted[MergeMesh::kMaxVertices];
  Vec3 light[MergeMesh::kMaxVertices];
  bool lightDone[MergeMesh::kMaxVertices];
  for (size_t n = 0; n < count; ++n) {
    const InstanceData& instance = instances[n];
    const Mat4& model = instance.model;
    const glm::mat3 m(model);
    const Vec3 scale2(glm::dot(m[0], m[0]), glm::dot(m[1], m[1]), glm::dot(m[2], m[2]));
    const Vec3 invScale2 = 1.0f / glm::max(scale2, Vec3(1e-8f));
    // Facing is decided in the mesh's own space, so culled triangles cost no transforms. For a
    // rotation times a scale, the inverse is each axis's projection over its squared length.
    const Vec3 toEye = shading.eye - Vec3(model[3]);
    const Vec3 eye = Vec3(glm::dot(m[0], toEye), glm::dot(m[1], toEye), glm::dot(m[2], toEye)) * invScale2;
    // Fog once at the centre of a small copy; a big one (a stretched cube as the ground) gets it
    // per corner.
    const float radius = g.radius * std::sqrt(std::max({scale2.x, scale2.y, scale2.z}));
    const bool fogPerVertex = shading.fog && radius > 0.02f * shading.fogRange;
    const float fog = fogPerVertex ? 0.0f : shading.Fog(Apply(model, g.center));
    const Vec3 glow(instance.emissive);
    const float lit = instance.emissive.w;
    std::fill_n(emitted, g.vertices.size(), UINT32_MAX);
    std::fill_n(lightDone, g.normals.size(), false);
    for (size_t t = 0; t < g.planes.size(); ++t) {
      if (glm::dot(Vec3(g.planes[t]), eye) <= g.planes[t].w) continue;  // faces away: the GPU would cull it
      for (size_t k = 0; k < 3; ++k) {
        uint32_t i = g.indices[t * 3 + k];
        if (emitted[i] == UINT32_MAX) {
          emitted[i] = static_cast<uint32_t>(out.vertices.size());
          const MeshVertex& v = g.vertices[i];
          uint8_t group = g.normalOf[i];
          if (!lightDone[group]) {
            Vec3 normal = m * (g.normals[group] * invScale2);
            light[group] = shading.Light(normal * glm::inversesqrt(std::max(glm::dot(normal, normal), 1e-12f)));
            lightDone[group] = true;
          }
          MergedVertex& vertex = out.vertices.emplace_back();
          vertex.position = Apply(model, v.position);
          Color albedo = useColors ? v.color * instance.color : instance.color;
          Vec3 base(albedo);
          float f = fogPerVertex ? shading.Fog(vertex.position) : fog;
          Vec3 color = glm::mix(glm::mix(base, base * light[group], lit) + glow, shading.fogColor, f);
          Pack(Color(color, albedo.w), vertex.color);
        }
        out.indices.push_back(emitted[i]);
      }
    }
  }
}

}  // namespace

void PrepareForGpu(const Mesh& m, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) {
  const size_t n = m.positions.size();
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
  }
  std::vector<Vec3> normals = m.normals;
  if (normals.size() != n) {
    Mesh copy = m;
    copy.RecalculateNormals();
    normals = copy.normals;
  }
  // Skinned pieces come here every frame they move, so this stays a hash map.
  std::unordered_map<PlaceKey, Vec3, PlaceHash> smooth(n * 2);
  for (size_t t = 0; t < indices.size(); t += 3) {
    const Vec3& a = m.positions[indices[t]];
    Vec3 face = glm::cross(m.positions[indices[t + 1]] - a, m.positions[indices[t + 2]] - a);
    for (int k = 0; k < 3; ++k) smooth[Place(m.positions[indices[t + k]])] += face;
  }
  const bool colored = m.colors.size() == n;
  vertices.resize(n);
  for (size_t i = 0; i < n; ++i)
    vertices[i] = {m.positions[i], normals[i], colored ? m.colors[i] : Color(1),
                   math::SafeNormalize(smooth[Place(m.positions[i])])};
}

MergeShading MergeShading::For(const RenderFrame& f, BlendMode blend) {
  MergeShading shading;
  shading.toLight = -math::SafeNormalize(f.lightDirection);
  shading.lightColor = Vec3(f.lightColor);
  shading.ambientSky = Vec3(f.settings.ambientSky);
  shading.ambientGround = Vec3(f.settings.ambientGround);
  shading.eye = f.cameraPosition;
  shading.fog = f.settings.fog.enabled;
  shading.fogStart = f.settings.fog.start;
  shading.fogRange = std::max(f.settings.fog.end - f.settings.fog.start, 0.001f);
  shading.fogColor = blend == BlendMode::Additive ? Vec3(0) : Vec3(f.settings.fog.color);
  return shading;
}

Vec3 MergeShading::Light(const Vec3& normal) const {
  float diffuse = std::clamp((glm::dot(normal, toLight) + 0.35f) / 1.35f, 0.0f, 1.0f);
  return glm::mix(ambientGround, ambientSky, normal.y * 0.5f + 0.5f) + lightColor * diffuse;
}

float MergeShading::Fog(const Vec3& world) const {
  return fog ? std::clamp((glm::distance(world, eye) - fogStart) / fogRange, 0.0f, 1.0f) : 0.0f;
}

void MergeMesh::Set(const std::vector<MeshVertex>& meshVertices, const std::vector<uint32_t>& meshIndices) {
  vertices.clear();
  indices.clear();
  planes.clear();
  normals.clear();
  normalOf.clear();
  if (meshVertices.size() > kMaxVertices) return;
  vertices = meshVertices;
  indices = meshIndices;
  for (size_t t = 0; t < indices.size(); t += 3) {
    const Vec3& a = vertices[indices[t]].position;
    Vec3 n = glm::cross(vertices[indices[t + 1]].position - a, vertices[indices[t + 2]].position - a);
    planes.emplace_back(n, glm::dot(n, a));
  }
  Bounds box{vertices.empty() ? Vec3(0) : vertices[0].position, vertices.empty() ? Vec3(0) : vertices[0].position};
  for (const MeshVertex& v : vertices) box.Encapsulate(v.position);
  center = box.Center();
  radius = glm::length(box.Size()) * 0.5f;
  for (const MeshVertex& v : vertices) {
    auto it = std::find(normals.begin(), normals.end(), v.normal);
    normalOf.push_back(static_cast<uint8_t>(it - normals.begin()));
    if (it == normals.end()) normals.push_back(v.normal);
  }
}

void MeshMerger::Merge(const MergeMesh& mesh, const MergeShading& shading, bool useColors,
                       const InstanceData* instances, size_t count) {
  // Big batches are split between threads; each part numbers its vertices from zero.
  const size_t parts = kThreadsAvailable ? std::clamp<size_t>(count / kInstancesPerThread, 1, kMaxThreads) : 1;
  _parts.resize(parts);
  auto range = [&](size_t p) { return std::pair(count * p / parts, count * (p + 1) / parts); };
  std::vector<std::future<void>> helpers;
  for (size_t p = 1; p < parts; ++p)
    helpers.push_back(std::async(std::launch::async, [&, p] {
      auto [from, to] = range(p);
      MergeCopies(mesh, shading, useColors, &instances[from], to - from, _parts[p]);
    }));
  MergeCopies(mesh, shading, useColors, instances, range(0).second, _parts[0]);
  for (auto& h : helpers) h.get();

  _vertexCount = 0;
  _indices.clear();
  for (const Part& part : _parts) {
    for (uint32_t i : part.indices) _indices.push_back(static_cast<uint32_t>(_vertexCount) + i);
    _vertexCount += part.vertices.size();
  }
}

}  // namespace shardshot
