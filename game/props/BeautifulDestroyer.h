#pragma once
// Removes its object a random 5 to 10 seconds of game time after it starts: loose body pieces
// lie about for a while and then vanish.
#include "engine/core/Component.h"

namespace shardshot {

class BeautifulDestroyer : public Component {
  SHARDSHOT_COMPONENT(BeautifulDestroyer)
 public:
  static constexpr float MinDelay = 5;
  static constexpr float MaxDelay = 10;

  /// Schedules the removal.
  void Start() override;
  /// The delay drawn at start, in seconds (0 before).
  float Delay() const { return _delay; }

 private:
  float _delay = 0;
};

}  // namespace shardshot
