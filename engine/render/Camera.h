#pragma once
// A perspective camera looking along its transform's forward (+z), +x to the right, +y up.
// Screen points are pixels of the drawable surface with the origin at the top left and y down
// (the pointer's and the HUD's space); the screen size is the device's.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace shardshot {

/// A half line in world space.
struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Sky, SolidColor };
template <>
struct EnumNames<CameraClear> {
  static constexpr std::array names{"Sky", "SolidColor"};
};

class Camera : public Component {
  SHARDSHOT_COMPONENT(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500;
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor{0.2f, 0.2f, 0.25f, 1};

  Camera();
  ~Camera() override;
  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// World to camera space: the camera at the origin looking along +z (no handedness change).
  Mat4 ViewMatrix() const;
  /// Camera space to the GPU's clip space for a surface of this aspect (width / height).
  /// This is the one place where the left-handed game space meets the right-handed clip space.
  Mat4 ProjectionMatrix(float aspect) const;
  /// Projection * view for the current screen.
  Mat4 ViewProjectionMatrix() const;
  /// The screen size in pixels (the device's).
  Vec2 ScreenSize() const;

  /// (x, y) in screen pixels and z = distance in front of the camera along its forward.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// The world point at screen pixel (x, y) and z units in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// The ray from the near plane through a screen pixel.
  Ray ScreenPointToRay(const Vec2& pixel) const;

  /// The first enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* Main();

 private:
  uint64_t _serial;  // creation order, which decides between untagged cameras
};

}  // namespace shardshot
