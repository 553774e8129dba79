#pragma once
// Text placed in the world: drawn in its object's local XY plane, centred on the object and
// readable by a camera looking along the object's forward (or always facing the camera).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/RenderFrame.h"

namespace shardshot {

template <>
struct EnumNames<TextAlign> {
  static constexpr std::array names{"Left", "Center", "Right"};
};

class TextLabel3D : public Component {
  SHARDSHOT_COMPONENT(TextLabel3D)
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float characterSize = 0.5f;  // world height of one line
  TextAlign alignment = TextAlign::Center;
  bool faceCamera = false;
  std::shared_ptr<FontAtlas> font;  // null: the default UI font

  void Describe(Fields& f) override;

  /// The four corners of the text block in world space: top left, top right, bottom right,
  /// bottom left as the reader sees them.
  std::array<Vec3, 4> WorldCorners(const Vec3& cameraPosition) const;
  /// Appends this label's triangles, facing `cameraPosition` when faceCamera is set.
  void AppendTo(std::vector<WorldTextBatch>& out, const Vec3& cameraPosition) const;

 private:
  const FontAtlas* UsedFont() const;
  Mat4 LabelToWorld(const Vec3& cameraPosition) const;
};

}  // namespace shardshot
