#pragma once
// The level progress bar: segments light up as the player rig nears the last stop of the path.
// Segments only ever light, so the bar never shrinks when the rig turns away.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/level/CameraData.h"

namespace shardshot {

class Image;

class BarUc : public Component {
  SHARDSHOT_COMPONENT(BarUc)
 public:
  Ref<Transform> player;      // the player rig
  std::vector<Ref<Image>> barTop;  // the segments, first to last
  CameraData _cameraData;
  float _fillAmount = 0;      // share of the path still ahead (1 at the start, 0 at the end)
  float _maxDistance = 0;
  Vec3 _endPosition{0};

  void Describe(Fields& f) override;
  /// Reads the level's path: its end and its length from first to last stop.
  void Start() override;
  /// Lights the segments for the distance covered.
  void Update() override;
};

}  // namespace shardshot
