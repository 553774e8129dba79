#pragma once
// A hostage that cheers ("Victory") once enough enemies are down. Every kill of an ordinary
// enemy reaches it over the bus; golden enemies' kills are not sent, so they do not count.
#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class HostageUc : public Component {
  SHARDSHOT_COMPONENT(HostageUc)
 public:
  /// The cheering trigger.
  static inline const int VictoryKey = AnimController::StringToHash("Victory");

  int needKill = 1;  // kills still needed before the cheer

  void Describe(Fields& f) override;
  void Start() override;

  /// One counted kill.
  void KillEnemy();
  /// Cheers.
  void Victory();

 private:
  Ref<AnimController> _animator;
};

}  // namespace shardshot
