#include "engine/render/TextLabel3D.h"

#include "engine/core/Fields.h"

namespace shardshot {

void TextLabel3D::Describe(Fields& f) {
  f("text", text);
  f("color", color, Between(0, 1));
  f("characterSize", characterSize, Above(0, 100));
  f("alignment", alignment);
  f("faceCamera", faceCamera);
}

const FontAtlas* TextLabel3D::UsedFont() const {
  return font ? font.get() : FontAtlas::Default().get();
}

// Label space: x right, y up in the text plane, in world units, the block centred on the origin.
Mat4 TextLabel3D::LabelToWorld(const Vec3& cameraPosition) const {
  const Transform& t = GetTransform();
  Quat rotation = t.Rotation();
  if (faceCamera) {
    Vec3 toLabel = t.Position() - cameraPosition;
    if (glm::dot(toLabel, toLabel) > 1e-8f) rotation = math::LookRotation(toLabel, rotation * math::Up);
  }
  return math::Compose(t.Position(), rotation, t.LossyScale());
}

std::array<Vec3, 4> TextLabel3D::WorldCorners(const Vec3& cameraPosition) const {
  const FontAtlas* f = UsedFont();
  Vec2 half = f ? f->Measure(text) * (characterSize / f->LineHeight()) * 0.5f : Vec2(0);
  Mat4 m = LabelToWorld(cameraPosition);
  auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
  return {at(-half.x, half.y), at(half.x, half.y), at(half.x, -half.y), at(-half.x, -half.y)};
}

void TextLabel3D::AppendTo(std::vector<WorldTextBatch>& out, const Vec3& cameraPosition) const {
  const FontAtlas* f = UsedFont();
  if (!f || text.empty()) return;
  std::vector<FontAtlas::Quad> quads;
  Vec2 block = f->Layout(text, alignment, quads);
  float s = characterSize / f->LineHeight();
  Mat4 m = LabelToWorld(cameraPosition);
  // Layout pixels (y down from the block's top left) to label space (y up, centred).
  auto at = [&](float x, float y) { return Vec3(m * Vec4((x - block.x * 0.5f) * s, (block.y * 0.5f - y) * s, 0, 1)); };
  WorldTextBatch& batch = out.emplace_back();
  batch.image = f->Atlas();
  batch.vertices.reserve(quads.size() * 6);
  for (const FontAtlas::Quad& q : quads) {
    WorldVertex tl{at(q.min.x, q.min.y), q.uvMin, color};
    WorldVertex tr{at(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y}, color};
    WorldVertex br{at(q.max.x, q.max.y), q.uvMax, color};
    WorldVertex bl{at(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y}, color};
    // Clockwise as the reader sees them, like every other front face.
    for (const WorldVertex& v : {tl, tr, br, tl, br, bl}) batch.vertices.push_back(v);
  }
}

}  // namespace shardshot
