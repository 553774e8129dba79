#pragma once
// Gathers what the main camera sees into a RenderFrame: renderers sharing a mesh, blending and
// vertex-colour use become one instanced batch; renderers outside the view are left out;
// transparent things are sorted back to front; particles, outlines and 3D text join in.
#include <map>
#include <tuple>

#include "engine/render/RenderFrame.h"

namespace shardshot {

class Engine;
class Camera;

class FrameBuilder {
 public:
  /// Refills `frame` from the active objects of `engine` for a screen of width x height pixels.
  void Build(Engine& engine, const RenderSettings& settings, int width, int height, RenderFrame& frame);

 private:
  using Key = std::tuple<const Mesh*, bool, BlendMode>;
  MeshBatch& Batch(std::vector<MeshBatch>& list, std::map<Key, size_t>& index,
                   const std::shared_ptr<const Mesh>& mesh, bool vertexColors, BlendMode blend);
  bool Visible(const Mesh& mesh, const Mat4& model) const;

  struct Transparent {
    float depth;
    std::shared_ptr<const Mesh> mesh;
    bool vertexColors;
    BlendMode blend;
    InstanceData instance;
  };
  std::map<Key, size_t> _opaqueIndex;
  std::map<Key, size_t> _outlineIndex;
  std::vector<Transparent> _transparent;
  std::vector<InstanceData> _particles;
  Vec4 _planes[6];
};

}  // namespace shardshot
