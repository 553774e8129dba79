#pragma once
// A piece that broke loose while the end-game switch is on becomes a sword fragment: it counts a
// second of game time after it came off, once it has flown clear of its enemy.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace shardshot {

class Fragment : public Component {
  SHARDSHOT_COMPONENT(Fragment)
 public:
  /// Seconds of scaled game time before the piece counts.
  static constexpr float HIDE_TIME = 1.0f;

  /// Starts the routine "Timer".
  void Start() override;
  /// Whether this piece has been counted.
  bool Counted() const { return _counted; }

 private:
  Routine Timer();
  bool _counted = false;
};

}  // namespace shardshot
