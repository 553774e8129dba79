#pragma once
// Rectangles and 2D affine transforms of the UI. Element space is in canvas units with y up;
// screen space is in pixels with the origin at the top left and y down.
#include <glm/mat3x3.hpp>

#include "engine/core/Math.h"

namespace shardshot {

/// A 2D affine transform as a 3x3 matrix acting on (x, y, 1).
using Mat3 = glm::mat3;

/// An axis-aligned rectangle: the corner with the smallest coordinates, and the size.
struct Rect2D {
  Vec2 min{0};
  Vec2 size{0};

  /// The corner with the largest coordinates.
  Vec2 Max() const { return min + size; }
  Vec2 Center() const { return min + size * 0.5f; }
  /// Whether `p` lies inside or on the edge.
  bool Contains(const Vec2& p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  bool operator==(const Rect2D&) const = default;
};

/// Applies an affine transform to a point.
inline Vec2 TransformPoint(const Mat3& m, const Vec2& p) {
  const glm::vec3 r = m * glm::vec3(p, 1.0f);
  return {r.x, r.y};
}

}  // namespace shardshot
