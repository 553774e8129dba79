/*
 * Moves an object between random points on a rectangle's border. Start fixes the origin and draws
 * the first point; Update then steps towards the current point and asks RandomPoint for another on
 * arrival.
 */
#include "game/enemies/TargetUc.h"

#include "engine/core/Engine.h"

namespace shardshot {

void TargetUc::Describe(Fields& f) {
  f("horizontalZone", horizontalZone, Between(-1000, 1000));
  f("verticalZone", verticalZone, Between(-1000, 1000));
  f("targetSpeed", targetSpeed, Between(0, 1000));
}

void TargetUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (horizontalZone.x > horizontalZone.y) errors.Add(file, at + "horizontalZone", "its min is above its max");
  if (verticalZone.x > verticalZone.y) errors.Add(file, at + "verticalZone", "its min is above its max");
}

void TargetUc::Start() {
  // Must come before the first draw, because points are offsets from this fixed origin and so the
  // rectangle does not drift with the target.
  _startPosition = GetTransform().Position();
  RandomPoint();
}

void TargetUc::RandomPoint() {
  Random& random = Random::Get();
  float x = random.Range(horizontalZone.x, horizontalZone.y);
  float y = random.Range(verticalZone.x, verticalZone.y);
  // One coordinate is pinned to an edge, so every point lies on the border.
  switch (random.Range(0, 4)) {
    // With the default zones, a draw of x 0.3 and y 0.4 becomes the offset (-1, 0.4) here, on the
    // left edge.
    case 0: x = horizontalZone.x; break;
    case 1: x = horizontalZone.y; break;
    case 2: y = verticalZone.x; break;
    default: y = verticalZone.y; break;
  }
  _targetPosition = _startPosition + Vec3(x, y, 0);
}

void TargetUc::Update() {
  const Vec3 at = GetTransform().Position();
  // Measured before this frame's move, so a new point is first headed for in the next frame.
  const bool arrived = glm::distance(at, _targetPosition) < ArriveDistance;
  GetTransform().SetPosition(math::MoveTowards(at, _targetPosition, targetSpeed * Time::Get().deltaTime));
  if (arrived) RandomPoint();
}

}  // namespace shardshot
