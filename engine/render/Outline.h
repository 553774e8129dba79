#pragma once
// A coloured outline around an object: every visible opaque mesh renderer on it and below it is
// drawn a second time as an inverted hull, pushed out along smoothed normals by a width in screen
// pixels, so only the rim outside the silhouette shows.
#include "engine/core/Component.h"

namespace shardshot {

class Outline : public Component {
  SHARDSHOT_COMPONENT(Outline)
 public:
  Color color{0.08f, 0.08f, 0.12f, 1};
  float width = 3;  // pixels

  void Describe(Fields& f) override;
};

}  // namespace shardshot
