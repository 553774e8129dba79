#pragma once
// The processor's half of drawing small meshes (voxel cubes, particles) merged: each copy's
// corners moved into world space, lit and fogged the way the mesh shader would do it, the
// triangles facing away from the eye left out, and every copy of a batch joined into one vertex
// and index list that the GL backend uploads and draws with one call. On a processor-side GL
// this halves the triangles and saves a pass per instance. Nothing here calls GL, so it is
// tested without a context; also here is how any mesh is laid out for the GPU, which the merge
// starts from.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/render/RenderFrame.h"

namespace shardshot {

/// A mesh's vertex as the GPU reads it: position, face normal, colour, and the normal averaged
/// over every face meeting at the vertex's place (the outline pushes the hull out along it, so
/// the hull stays closed across the hard edges of low-poly meshes).
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Color color;
  Vec3 smoothNormal;
};

/// The mesh's vertices for the GPU, and its whole triangles (indices out of range dropped).
/// Normals are worked out when the mesh has none for each vertex; colours default to white.
void PrepareForGpu(const Mesh& m, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices);

/// A merged vertex: in world space, with its colour lit, glowing and fogged.
struct MergedVertex {
  Vec3 position;
  uint8_t color[4];
};

/// The frame's light and fog, for shading merged meshes with the lighting of the mesh shader:
/// wrapped diffuse sun, ambient hemisphere, glow, linear fog.
struct MergeShading {
  Vec3 toLight, lightColor, ambientSky, ambientGround, eye, fogColor;
  float fogStart = 0, fogRange = 1;
  bool fog = false;

  /// The shading of a batch of `blend` in frame `f`: additive light fades into nothing in the
  /// fog rather than into the fog's colour.
  static MergeShading For(const RenderFrame& f, BlendMode blend);
  /// What multiplies a lit albedo for a surface facing `normal` (unit length).
  Vec3 Light(const Vec3& normal) const;
  /// How much fog covers a point.
  float Fog(const Vec3& world) const;
};

/// A small mesh kept on the processor for merging, with what the merge needs at hand: each
/// triangle's plane, the distinct vertex normals (the light is worked out once per normal of
/// each copy) and its bounds.
struct MergeMesh {
  /// Meshes with more corners than this are drawn instanced on the GPU instead.
  static constexpr size_t kMaxVertices = 64;

  std::vector<MeshVertex> vertices;  // empty: the mesh is not merged
  std::vector<uint32_t> indices;
  std::vector<Vec4> planes;       // outward normal and its offset: front-facing when dot(n, eye) > w
  std::vector<Vec3> normals;      // the distinct vertex normals
  std::vector<uint8_t> normalOf;  // per vertex, its entry in normals
  Vec3 center{0};                 // where its fog is taken
  float radius = 0;               // of its bounds around the centre

  /// Takes a mesh laid out by PrepareForGpu; one of more than kMaxVertices corners leaves this
  /// empty.
  void Set(const std::vector<MeshVertex>& meshVertices, const std::vector<uint32_t>& meshIndices);
  bool Empty() const { return vertices.empty(); }
};

/// Merges the copies of one batch. Its lists are kept from one batch to the next, so a frame of
/// many batches allocates only when one is bigger than any before.
class MeshMerger {
 public:
  /// A batch of thousands is shared out between a few threads, each making a part.
  static constexpr size_t kInstancesPerThread = 1024;
  static constexpr size_t kMaxThreads = 4;

  /// The vertices one thread made, and their triangles numbered from the part's first vertex.
  struct Part {
    std::vector<MergedVertex> vertices;
    std::vector<uint32_t> indices;
  };

  /// Merges `count` copies of `mesh` (not empty), replacing the last batch's result. Vertex
  /// colours are used when `useColors`, else each copy has its instance colour alone.
  void Merge(const MergeMesh& mesh, const MergeShading& shading, bool useColors, const InstanceData* instances,
             size_t count);

  /// The vertices in parts, to be laid one after the other in a single buffer.
  const std::vector<Part>& Parts() const { return _parts; }
  size_t VertexCount() const { return _vertexCount; }
  /// The triangles of all parts, numbered across the parts in their order.
  const std::vector<uint32_t>& Indices() const { return _indices; }

 private:
  std::vector<Part> _parts;
  std::vector<uint32_t> _indices;
  size_t _vertexCount = 0;
};

}  // namespace shardshot
