#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ui/OverlayBuilder.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteLibrary.h"

namespace shardshot {
namespace {

/// Keeps the points p with dot(normal, p) <= offset.
struct HalfPlane {
  Vec2 normal;
  float offset;
};

/// A piece of the image: a rectangle of the element and the part of the sprite it shows.
struct Piece {
  Rect2D rect;
  Vec2 uvMin, uvMax;  // uvMin at the rectangle's top left
};

std::vector<UiVertex> Clip(std::vector<UiVertex> polygon, const HalfPlane& plane) {
  std::vector<UiVertex> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const UiVertex& a = polygon[i];
    const UiVertex& b = polygon[(i + 1) % polygon.size()];
    const float da = glm::dot(plane.normal, a.position) - plane.offset;
    const float db = glm::dot(plane.normal, b.position) - plane.offset;
    if (da <= 0) out.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const float t = da / (da - db);
      out.push_back({a.position + (b.position - a.position) * t, a.uv + (b.uv - a.uv) * t});
    }
  }
  return out;
}

/// The nine pieces of a sliced sprite; `border` (left, bottom, right, top) is in canvas units
/// and shrinks evenly when the rectangle is too small for it.
std::vector<Piece> Slice(const Rect2D& r, const Sprite& sprite, Vec4 border) {
  if (const float w = border.x + border.z; w > r.size.x) {
    border.x *= r.size.x / w;
    border.z *= r.size.x / w;
  }
  if (const float h = border.y + border.w; h > r.size.y) {
    border.y *= r.size.y / h;
    border.w *= r.size.y / h;
  }
  const Vec2 px = glm::max(sprite.PixelSize(), Vec2(1));
  const Vec2 duv = sprite.uvMax - sprite.uvMin;
  const float xs[4] = {r.min.x, r.min.x + border.x, r.Max().x - border.z, r.Max().x};
  const float ys[4] = {r.Max().y, r.Max().y - border.w, r.min.y + border.y, r.min.y};  // top down
  const float us[4] = {sprite.uvMin.x, sprite.uvMin.x + sprite.border.x / px.x * duv.x,
                       sprite.uvMax.x - sprite.border.z / px.x * duv.x, sprite.uvMax.x};
  const float vs[4] = {sprite.uvMin.y, sprite.uvMin.y + sprite.border.w / px.y * duv.y,
                       sprite.uvMax.y - sprite.border.y / px.y * duv.y, sprite.uvMax.y};
  std::vector<Piece> pieces;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const float w = xs[col + 1] - xs[col], h = ys[row] - ys[row + 1];
      if (w <= 0 || h <= 0) continue;
      pieces.push_back({{{xs[col], ys[row + 1]}, {w, h}}, {us[col], vs[row]}, {us[col + 1], vs[row + 1]}});
    }
  return pieces;
}

/// The largest rectangle of the sprite's proportions centred in `r`.
Rect2D FitAspect(const Rect2D& r, Vec2 spriteSize) {
  if (spriteSize.x <= 0 || spriteSize.y <= 0 || r.size.x <= 0 || r.size.y <= 0) return r;
  const float scale = std::min(r.size.x / spriteSize.x, r.size.y / spriteSize.y);
  const Vec2 size = spriteSize * scale;
  return {r.Center() - size * 0.5f, size};
}

/// Direction `turns` of a full turn from `start`, clockwise or not (y up).
Vec2 Turn(Vec2 start, float turns, bool clockwise) {
  const float a = (clockwise ? -turns : turns) * 2 * math::Pi;
  return {start.x * std::cos(a) - start.y * std::sin(a), start.x * std::sin(a) + start.y * std::cos(a)};
}

/// The half-planes whose intersection keeps the sweep from `from` to `to` turns (at most half
/// a turn) about `centre`.
std::vector<HalfPlane> Wedge(Vec2 centre, Vec2 start, float from, float to, bool clockwise) {
  const Vec2 a = Turn(start, from, clockwise), b = Turn(start, to, clockwise);
  const float sign = clockwise ? 1.0f : -1.0f;
  // Clockwise: keep points to the right of a and to the left of b.
  const Vec2 na = Vec2(-a.y, a.x) * sign, nb = Vec2(b.y, -b.x) * sign;
  return {{na, glm::dot(na, centre)}, {nb, glm::dot(nb, centre)}};
}

}  // namespace

void Image::Describe(Fields& f) {
  Graphic::Describe(f);
  f("sprite", _spriteName);
  f("cornerRadius", _cornerRadius, Between(0, 10000));
  f("preserveAspect", _preserveAspect);
  f("fillMethod", _fillMethod);
  f("fillAmount", _fillAmount, Between(0, 1));
  f("fillOrigin", _fillOrigin, Between(0, 3));
  f("fillClockwise", _fillClockwise);
  if (f.Reading()) {
    _fillAmount = math::Clamp01(_fillAmount);
    _spriteLookedUp = false;
    _sprite.reset();
  }
}

void Image::SetSprite(std::string name) {
  _spriteName = std::move(name);
  _sprite.reset();
  _spriteLookedUp = false;
}

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
  _sprite = std::move(sprite);
  _spriteLookedUp = true;
}

void Image::SetFillAmount(float amount) { _fillAmount = math::Clamp01(amount); }

void Image::Build(OverlayBuilder& out, const Rect2D& rect) {
  const Color color = DrawColor();
  if (color.w <= 0 || rect.size.x <= 0 || rect.size.y <= 0) return;
  if (_fillMethod != ImageFill::None && _fillAmount <= 0) return;
  if (!_spriteLookedUp) {
    _spriteLookedUp = true;
    if (!_spriteName.empty()) _sprite = out.Sprites().Find(_spriteName);
  }

  Rect2D r = rect;
  std::vector<Piece> pieces;
  std::shared_ptr<const OverlayImage> image;
  if (_sprite) {
    image = _sprite->image;
    if (_preserveAspect) r = FitAspect(r, _sprite->PixelSize());
    if (_sprite->Sliced())
      pieces = Slice(r, *_sprite, _sprite->border / std::max(_sprite->pixelsPerUnit, 1e-6f));
    else
      pieces.push_back({r, _sprite->uvMin, _sprite->uvMax});
  } else if (_cornerRadius > 0) {
    const auto& disc = out.Sprites().CornerDisc();
    image = disc->image;
    pieces = Slice(r, *disc, Vec4(_cornerRadius));
  } else {
    pieces.push_back({r, Vec2(0), Vec2(1)});
  }

  // The fill as convex regions, each an intersection of half-planes.
  std::vector<std::vector<HalfPlane>> regions;
  const float f = _fillAmount;
  const bool partial = _fillMethod != ImageFill::None && f < 1;
  if (partial && _fillMethod == ImageFill::Horizontal) {
    regions.push_back({_fillOrigin == 1 ? HalfPlane{{-1, 0}, -(r.Max().x - f * r.size.x)}
                                        : HalfPlane{{1, 0}, r.min.x + f * r.size.x}});
  } else if (partial && _fillMethod == ImageFill::Vertical) {
    regions.push_back({_fillOrigin == 1 ? HalfPlane{{0, -1}, -(r.Max().y - f * r.size.y)}
                                        : HalfPlane{{0, 1}, r.min.y + f * r.size.y}});
  } else if (partial) {
    static constexpr Vec2 kStarts[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const Vec2 start = kStarts[std::clamp(_fillOrigin, 0, 3)];
    // Sweeps beyond half a turn are not convex: split them at the half.
    regions.push_back(Wedge(r.Center(), start, 0, std::min(f, 0.5f), _fillClockwise));
    if (f > 0.5f) regions.push_back(Wedge(r.Center(), start, 0.5f, f, _fillClockwise));
  }

  for (const Piece& p : pieces) {
    if (!partial) {
      out.AddQuad(image, p.rect, p.uvMin, p.uvMax, color);
      continue;
    }
    const Vec2 lo = p.rect.min, hi = p.rect.Max();
    const std::vector<UiVertex> quad = {
        {{lo.x, hi.y}, {p.uvMin.x, p.uvMin.y}},
        {{hi.x, hi.y}, {p.uvMax.x, p.uvMin.y}},
        {{hi.x, lo.y}, {p.uvMax.x, p.uvMax.y}},
        {{lo.x, lo.y}, {p.uvMin.x, p.uvMax.y}},
    };
    for (const auto& region : regions) {
      std::vector<UiVertex> polygon = quad;
      for (const HalfPlane& plane : region) polygon = Clip(std::move(polygon), plane);
      out.AddPolygon(image, polygon, color);
    }
  }
}

}  // namespace shardshot
