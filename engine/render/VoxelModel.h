#pragma once
// The "VoxelModel" template builder: solid art of coloured boxes on a voxel grid (guns, bullets,
// props). Each part of the model becomes one merged mesh with flat faces and per-vertex colours;
// faces that touch another voxel of the same part are left out, and flat runs of one colour are
// merged into single quads.
//
// Params:
//   { "voxelSize": 0.025,                 units per voxel, above 0
//     "pivot": [x, y, z],                 the grid point (in voxels) at the model's origin
//     "palette": { "steel": "#5a6270" },  names that any colour below may use
//     "jitter": 0.06, "seed": 1,          each voxel's shade varies by up to this share, the same
//                                         way on every build of the same seed
//     "lit": true,                        lit by the sun and ambient, or flat
//     "collider": false,                  adds a BoxCollider around every box of the model
//     "boxes": [ { "from": [x, y, z], "size": [w, h, d], "color": "steel" or "#rrggbb",
//                  "emissive": "#ff8800", "jitter": 0 } ],
//     "parts": [ { "name": "Drum", "pivot": [x, y, z], "boxes": [ ... ] } ] }
// Colours are "#rrggbb", [r, g, b] or a palette name; voxels are opaque. A box's own jitter
// overrides the model's. Box corners and sizes are whole voxels of the model's one grid; a later
// box paints over the voxels of an earlier one in the same part. A part becomes a child object placed at its pivot,
// so it can move or turn about it. Boxes of one emissive colour share a renderer of their own,
// after the plain one: the first MeshRenderer of a node is its body. Params with a fault build
// an empty node, and every fault is reported with the file and the JSON path.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Template.h"

namespace shardshot {

struct VoxelBox {
  Vec3 from{0};  // lowest corner, whole voxels
  Vec3 size{1};  // whole voxels, at least 1 each way
  Color color{1, 1, 1, 1};
  Color emissive{0, 0, 0, 1};
  float jitter = -1;  // negative: the model's
  void Describe(Fields& f);
};

struct VoxelPart {
  std::string name;
  Vec3 pivot{0};  // voxels; the child object sits here
  std::vector<VoxelBox> boxes;
  void Describe(Fields& f);
};

struct VoxelModelParams {
  float voxelSize = 0.05f;
  Vec3 pivot{0};
  float jitter = 0;
  int seed = 1;
  bool lit = true;
  bool collider = false;
  std::vector<VoxelBox> boxes;
  std::vector<VoxelPart> parts;
  void Describe(Fields& f);
};

class VoxelModel {
 public:
  /// Builds the template tree from JSON params (palette names resolved); faults go to `errors`
  /// under `file` and `path`.
  static TemplateNode Build(const nlohmann::json& params, const std::string& file, const std::string& path,
                            ContentErrors& errors);
  /// The same from params made in code.
  static TemplateNode Build(const VoxelModelParams& params, const std::string& file, const std::string& path,
                            ContentErrors& errors);
};

/// Adds the "VoxelModel" template builder.
void RegisterRenderBuilders();

}  // namespace shardshot
