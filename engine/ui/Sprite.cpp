#include "engine/ui/Sprite.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Log.h"

namespace shardshot {
namespace {

/// A white picture whose alpha is the coverage of a shape, given as a signed distance in
/// pixels (negative inside). Each pixel is sampled at its centre; one pixel of falloff smooths
/// the edge.
std::shared_ptr<OverlayImage> Shape(int size, const std::function<float(Vec2)>& distance) {
  auto image = std::make_shared<OverlayImage>();
  image->width = image->height = size;
  image->pixels.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float coverage = math::Clamp01(0.5f - distance({x + 0.5f, y + 0.5f}));
      uint8_t* p = &image->pixels[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(coverage * 255));
    }
  image->version = 1;
  return image;
}

std::shared_ptr<const Sprite> Make(std::shared_ptr<OverlayImage> image, Vec4 border) {
  auto sprite = std::make_shared<Sprite>();
  sprite->image = std::move(image);
  sprite->border = border;
  return sprite;
}

/// Distance to a rectangle with rounded corners spanning [0, size] on both axes.
float RoundedBox(Vec2 p, float size, float radius) {
  const Vec2 half(size * 0.5f);
  const Vec2 q = glm::abs(p - half) - (half - Vec2(radius));
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

}  // namespace

Vec2 Sprite::PixelSize() const {
  if (!image) return Vec2(0);
  return (uvMax - uvMin) * Vec2(image->width, image->height);
}

std::shared_ptr<const Sprite> Sprite::Circle(int size) {
  const float r = size * 0.5f;
  auto image = Shape(size, [r](Vec2 p) { return glm::length(p - Vec2(r)) - r; });
  return Make(std::move(image), Vec4(r));
}

std::shared_ptr<const Sprite> Sprite::RoundedRect(int size, int radius) {
  const float rr = std::clamp(static_cast<float>(radius), 0.0f, size * 0.5f);
  auto image = Shape(size, [size, rr](Vec2 p) { return RoundedBox(p, static_cast<float>(size), rr); });
  return Make(std::move(image), Vec4(rr));
}

std::shared_ptr<const Sprite> Sprite::Ring(int size, float thickness) {
  const float r = size * 0.5f;
  auto image = Shape(size, [r, thickness](Vec2 p) {
    return std::abs(glm::length(p - Vec2(r)) - (r - thickness * 0.5f)) - thickness * 0.5f;
  });
  return Make(std::move(image), Vec4(0));
}

std::shared_ptr<const Sprite> Sprite::Reticle(int size) {
  const float r = size * 0.5f;
  const float band = std::max(2.0f, size * 0.06f);
  const float tick = size * 0.16f;
  const float dot = std::max(1.5f, size * 0.04f);
  auto image = Shape(size, [=](Vec2 p) {
    const Vec2 d = p - Vec2(r);
    const float ring = std::abs(glm::length(d) - (r - band)) - band * 0.5f;
    // Ticks: short bars along the axes, from the ring inward.
    const Vec2 a = glm::abs(d);
    const float along = std::max(a.x, a.y), across = std::min(a.x, a.y);
    const float ticks = std::max(std::abs(along - (r - band - tick * 0.5f)) - tick * 0.5f, across - band * 0.5f);
    const float centre = glm::length(d) - dot;
    return std::min({ring, ticks, centre});
  });
  return Make(std::move(image), Vec4(0));
}

std::shared_ptr<const Sprite> Sprite::EdgeGlow(int band) {
  // Two bands and one middle pixel: the slices keep the bands, the middle stretches clear.
  const int size = 2 * band + 1;
  auto image = std::make_shared<OverlayImage>();
  image->width = image->height = size;
  image->pixels.resize(static_cast<size_t>(size) * size * 4);
  auto fade = [band](int from) {  // 1 at the border, 0 at the band's inner edge, eased
    const float t = math::Clamp01(1.0f - (static_cast<float>(from) + 0.5f) / static_cast<float>(band));
    return t * t * (3 - 2 * t);
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float a = fade(std::min(x, size - 1 - x)), b = fade(std::min(y, size - 1 - y));
      const float alpha = 1.0f - (1.0f - a) * (1.0f - b);  // corners glow from both sides
      uint8_t* p = &image->pixels[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
    }
  image->version = 1;
  return Make(std::move(image), Vec4(static_cast<float>(band)));
}

std::shared_ptr<const Sprite> Sprite::HitCross(int size) {
  const float r = size * 0.5f;
  const float half = std::max(1.5f, size * 0.05f);  // half the stroke's width
  const float inner = size * 0.17f, outer = size * 0.46f;
  auto image = Shape(size, [=](Vec2 p) {
    // Fold into one quadrant and measure to the stroke along the diagonal there.
    const Vec2 d = glm::abs(p - Vec2(r));
    const float along = (d.x + d.y) * 0.70710678f, across = std::abs(d.x - d.y) * 0.70710678f;
    const float past = std::max(inner - along, along - outer);
    return std::max(across - half, past);
  });
  return Make(std::move(image), Vec4(0));
}

std::shared_ptr<const Sprite> Sprite::Arrow(int size) {
  const float s = static_cast<float>(size);
  const float round = std::max(1.0f, s * 0.03f);  // corner rounding, pixels
  const float margin = s * 0.04f + round;          // room for the smoothed edge
  const float mid = s * 0.5f;
  const float headBase = s * 0.52f;                // y where the head meets the shaft (y down)
  const float shaftHalf = s / 6;
  auto image = Shape(size, [=](Vec2 p) {
    // The head: the triangle tip (mid, margin), base corners (margin, headBase) and
    // (s - margin, headBase); distance to it as the largest of its three half-planes.
    const Vec2 tip(mid, margin);
    const Vec2 side = glm::normalize(Vec2(mid - margin, headBase - margin));
    const Vec2 leftNormal(-side.y, -side.x);  // outward from the left edge
    const Vec2 rightNormal(side.y, -side.x);  // outward from the right edge
    const float head = std::max({glm::dot(p - tip, leftNormal), glm::dot(p - tip, rightNormal), p.y - headBase});
    // The shaft: a box from just inside the head down to the bottom margin.
    const Vec2 centre(mid, (headBase - round + s - margin) * 0.5f);
    const Vec2 half(shaftHalf, (s - margin - headBase + round) * 0.5f);
    const Vec2 q = glm::abs(p - centre) - half;
    const float shaft = glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f);
    return std::min(head, shaft) - round;
  });
  return Make(std::move(image), Vec4(0));
}

std::shared_ptr<const Sprite> Sprite::Lock(int size) {
  const float s = static_cast<float>(size);
  const float mid = s * 0.5f;
  auto image = Shape(size, [=](Vec2 p) {
    // The body: a box with rounded corners over the lower 55 percent (y down).
    const Vec2 bodyCentre(mid, s * 0.7f);
    const Vec2 bodyHalf(s * 0.36f, s * 0.26f);
    const float radius = s * 0.08f;
    const Vec2 q = glm::abs(p - bodyCentre) - (bodyHalf - Vec2(radius));
    const float body = glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    // The shackle: the upper half of a ring, with straight legs down into the body.
    const Vec2 arch(mid, s * 0.36f);
    const float ringRadius = s * 0.22f, band = s * 0.09f;
    const Vec2 d = p - arch;
    const float bend = d.y <= 0 ? std::abs(glm::length(d) - ringRadius) - band * 0.5f
                                : std::abs(std::abs(d.x) - ringRadius) - band * 0.5f;
    const float shackle = std::max(bend, p.y - bodyCentre.y);
    // The keyhole: a disc and a slot below it, cut out of the body.
    const float hole = std::min(glm::length(p - Vec2(mid, s * 0.66f)) - s * 0.07f,
                                std::max(std::abs(p.x - mid) - s * 0.03f, std::abs(p.y - s * 0.75f) - s * 0.09f));
    return std::min(std::max(body, -hole), shackle);
  });
  return Make(std::move(image), Vec4(0));
}

std::shared_ptr<const Sprite> Sprite::LoadPng(const std::filesystem::path& file) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    Log::Error("{}: cannot read the picture ({})", file.string(), reason ? reason : "unknown error");
    return nullptr;
  }
  auto image = std::make_shared<OverlayImage>();
  image->width = w;
  image->height = h;
  image->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
  image->version = 1;
  stbi_image_free(data);
  return Make(std::move(image), Vec4(0));
}

}  // namespace shardshot
