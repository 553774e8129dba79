#pragma once
// The "VoxelHumanoid" template builder: a blocky figure of small cubes, ready to be an enemy.
//
//   <root>            Rigidbody and a standing CapsuleCollider (the body that is knocked back),
//                     RagdollPuppet
//     Model           AnimController, and the animated bones:
//       Hips/Chest/Head, Hips/Chest/LeftUpperArm/LeftLowerArm, Hips/LeftUpperLeg/LeftLowerLeg, ...
//     Puppet          one physics body per bone, same names, each with a CapsuleCollider (the
//                     body parts: head, chest, arms, legs) and a HingeJoint to its parent body
//       Chest/Layer_2/Piece_17 ...  pieces: clusters of cubes, SkinnedMeshRenderers bound to
//                     the body they hang under, sorted by shell: "Layer_0" is the core that
//                     still shows the figure, "Layer_<shells>" the outermost coat
// Without a puppet the pieces and capsules hang under the Model's bones and there is no body.
//
// Params (all optional):
//   { "height": 1.8, "cubeSize": 0.06, "shells": 2, "pieceSize": 3, "controller": "Enemy",
//     "proportions": { "legLength": 0.4, "legWidth": 0.134, "hips": 0.067, "shoulderWidth": 0.334,
//                      "bodyDepth": 0.134, "neck": 0.034, "head": 0.2, "armLength": 0.367, "armWidth": 0.1 },
//     "palette": { "skin": "#ffcc9e", "hair": ..., "shirt": ..., "pants": ..., "shoes": ..., "eyes": ..., "core": ... },
//     "eyeCount": 2, "armPairs": 1, "torso": "Box", "hoops": 0, "ringPull": false, "wingSpan": 0,
//     "cracks": 0, "opacity": 1,
//     "puppet": true, "mode": "Active", "muscleSpring": 100, "muscleDamper": 0,
//     "rootLayer": 10, "partLayer": 12, "pieceLayer": 11 }
// "eyeCount" 1 gives the figure one big eye in the middle of its face instead of a pair.
// "armPairs" 2 or 3 hangs more pairs of arms below the first, each a column further out and
// shorter, on bones "LeftUpperArm2"/"LeftLowerArm2" ... "RightLowerArm3" under the Chest.
// "torso" "Barrel" rounds the chest into a bulging keg of staves, "Can" into a straight tin;
// "hoops" paints that many bands of the hair colour round it, and "ringPull" stands a ring-pull
// tab of the hair colour on top of the head.
// "wingSpan" (a fraction of the height, 0 for none) spreads a pair of wings behind the shoulders,
// on bones "LeftWing" and "RightWing" under the Chest, in the hair colour with shoe-coloured tips.
// "cracks" (0 for none) lines the outer coat of skin, shirt and trousers with glowing cracks of
// the palette's "glow" colour, one every that many cubes.
// "opacity" below 1 draws every piece see-through.
// Proportions are fractions of the height. A figure must come out with 40 to 120 pieces.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/RagdollPuppet.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"

namespace shardshot {

struct VoxelProportions {
  float legLength = 0.4f;
  float legWidth = 0.134f;
  float hips = 0.067f;
  float shoulderWidth = 0.334f;
  float bodyDepth = 0.134f;
  float neck = 0.034f;
  float head = 0.2f;
  float armLength = 0.367f;
  float armWidth = 0.1f;
  void Describe(Fields& f);
};

struct VoxelPalette {
  Color skin{1.0f, 0.8f, 0.62f, 1};
  Color hair{0.36f, 0.22f, 0.12f, 1};
  Color shirt{0.22f, 0.56f, 0.96f, 1};
  Color pants{0.24f, 0.27f, 0.42f, 1};
  Color shoes{0.16f, 0.16f, 0.2f, 1};
  Color eyes{0.08f, 0.08f, 0.1f, 1};
  Color core{0.95f, 0.36f, 0.22f, 1};
  Color glow{1.0f, 0.5f, 0.1f, 1};  // the cracks; it glows in the dark
  void Describe(Fields& f);
};

enum class VoxelTorso { Box, Barrel, Can };
template <>
struct EnumNames<VoxelTorso> {
  static constexpr std::array names{"Box", "Barrel", "Can"};
};

struct VoxelHumanoidParams {
  float height = 1.8f;
  float cubeSize = 0.06f;
  int shells = 2;      // outer coats, 1 to 5, around the core
  int pieceSize = 3;   // cubes along each side of a piece of a coat
  std::string controller = "Enemy";
  VoxelProportions proportions;
  VoxelPalette palette;
  int eyeCount = 2;     // a pair of eyes, or one big eye in the middle of the face
  int armPairs = 1;     // 1 to 3
  VoxelTorso torso = VoxelTorso::Box;
  int hoops = 0;        // bands round a Barrel or Can torso
  bool ringPull = false;
  float wingSpan = 0;   // each wing's reach, as a fraction of the height; 0 for none
  int cracks = 0;       // a glowing crack every that many cubes of the outer coat; 0 for none
  float opacity = 1;    // below 1: see-through
  bool puppet = true;
  PuppetMode mode = PuppetMode::Active;
  float muscleSpring = 100;
  float muscleDamper = 0;
  int rootLayer = 10;   // the root body meets only the ground (and never blocks the aim)
  int partLayer = 12;   // body parts: "Enemy"
  int pieceLayer = 11;  // pieces: "VisiblePart"
  void Describe(Fields& f);
};

class VoxelHumanoid {
 public:
  /// Builds the template tree; faults in the params go to `errors` under `file` and `path`.
  static TemplateNode Build(const nlohmann::json& params, const std::string& file, const std::string& path,
                            ContentErrors& errors);
  static TemplateNode Build(const VoxelHumanoidParams& params, const std::string& file, const std::string& path,
                            ContentErrors& errors);
  /// The bone names of every figure, pelvis first, each after its parent.
  static const std::vector<std::string>& BoneNames();
  /// The bone names of a figure built with `params`: the ones above, then its extra arms and wings.
  static std::vector<std::string> BoneNames(const VoxelHumanoidParams& params);
};

}  // namespace shardshot
