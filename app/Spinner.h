#pragma once
// Turns its object about the up axis. The stand-in scene of the engine loop uses it until the
// level scene exists.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Spinner : public Component {
  SHARDSHOT_COMPONENT(Spinner)
 public:
  float degreesPerSecond = 90;
  void Describe(Fields& f) override { f("degreesPerSecond", degreesPerSecond); }
  void Update() override;
  /// Whole turns made so far.
  int Turns() const { return static_cast<int>(_turned / 360.0f); }

 private:
  float _turned = 0;
};

}  // namespace shardshot
