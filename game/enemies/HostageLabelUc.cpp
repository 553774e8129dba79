/*
 * While a label and a main camera exist, Update recomputes the line height from view depth and the
 * local height from that size, so nothing builds up between frames; Start records the authored
 * size that serves as the lower bound.
 */
#include "game/enemies/HostageLabelUc.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/TextLabel3D.h"

namespace shardshot {

void HostageLabelUc::Describe(Fields& f) {
  f("label", label);
  f("screenShare", screenShare);
  f("bottomHeight", bottomHeight);
}

void HostageLabelUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  // Negated so that NaN, which fails both comparisons, is reported too.
  if (!(screenShare >= 0 && screenShare < 1)) errors.Add(file, at + "screenShare", "must lie in [0, 1)");
}

void HostageLabelUc::Start() {
  if (!label) label = MakeRef(GetComponent<TextLabel3D>());
  if (label) _authoredSize = label->characterSize;
}

void HostageLabelUc::Update() {
  TextLabel3D* text = label.Get();
  Camera* camera = Camera::Main();
  if (!text || !camera) return;
  Transform& t = text->GetTransform();
  // The distance along the view is what perspective divides by; a label behind the camera
  // keeps its last size.
  const float depth = camera->WorldToScreenPoint(t.Position()).z;
  if (depth <= 0) return;
  // At depth 50 and a 60 degree field of view this is about 57.7, so a share of 0.03 asks for a
  // size of 1.73.
  const float viewHeight = 2 * depth * std::tan(camera->fieldOfView * math::Deg2Rad * 0.5f);
  const float size = std::max(_authoredSize, screenShare * viewHeight);
  text->characterSize = size;
  Vec3 local = t.LocalPosition();
  local.y = bottomHeight + size * 0.5f;
  t.SetLocalPosition(local);
}

}  // namespace shardshot
