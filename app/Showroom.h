#pragma once
// The showroom: a small scene built in code that shows what the renderer and the HUD can do,
// and the default scene until the level exists. Voxel figures and props stand on a tiled ground
// under the sky, lit by a soft sun with fog; particle bursts go off; a 3D sign floats above; a
// HUD panel with a coin image, text and a button sits on top.
#include <string>

namespace shardshot {

class Engine;
class SceneObject;

class Showroom {
 public:
  /// Name of the 3D sign's object ("ShowroomSign"), which tests look up.
  static constexpr const char* kSignName = "ShowroomSign";
  /// Text on the 3D sign.
  static constexpr const char* kSignText = "SHARDSHOT";

  /// Adds the showroom's objects to the engine's current scene and returns its root.
  static SceneObject& Build(Engine& engine);
};

}  // namespace shardshot
