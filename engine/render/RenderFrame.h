#pragma once
// One frame as the renderer gathers it from the scene, before any GPU work: the camera, the
// light and surroundings, instanced batches of meshes, outlines, 3D text and the HUD overlay.
// The GL backend draws it; the null backend draws nothing; tests read it.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderSettings.h"

namespace shardshot {

/// One drawn copy of a mesh.
struct InstanceData {
  Mat4 model{1};
  Color color{1};
  Vec4 emissive{0};  // rgb glow; w is 1 for lit, 0 for unlit (outlines: x is the width in pixels)
};

/// Copies of one mesh drawn with one GPU call.
struct MeshBatch {
  std::shared_ptr<const Mesh> mesh;
  bool vertexColors = true;
  BlendMode blend = BlendMode::Opaque;
  std::vector<InstanceData> instances;
};

/// Textured, coloured triangles in world space (3D text).
struct WorldVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};
struct WorldTextBatch {
  std::shared_ptr<const OverlayImage> image;
  std::vector<WorldVertex> vertices;  // three per triangle
};

struct RenderFrame {
  int width = 720;
  int height = 1280;
  bool hasCamera = false;
  Mat4 view{1};
  Mat4 projection{1};
  Mat4 viewProjection{1};
  Vec3 cameraPosition{0};
  bool drawSky = true;
  Color clearColor{0, 0, 0, 1};
  RenderSettings settings;
  Vec3 lightDirection{0, -1, 0};  // the way the light travels
  Color lightColor{1};            // colour times intensity

  std::vector<MeshBatch> opaque;
  std::vector<MeshBatch> outlines;     // inverted hulls: instance colour and width
  std::vector<MeshBatch> transparent;  // back to front
  std::vector<WorldTextBatch> texts;
  OverlayList overlay;

  /// Empties the lists for the next frame.
  void Clear();
  size_t InstanceCount() const;
};

}  // namespace shardshot
