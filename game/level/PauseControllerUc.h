#pragma once
// Holds the game's time scale at 0 while a reward panel pauses the game, overriding any slow
// motion started meanwhile.
#include "engine/core/Component.h"

namespace shardshot {

class PauseControllerUc : public Component {
  SHARDSHOT_COMPONENT(PauseControllerUc)
 public:
  struct GlobalPauseEvent {};
  struct GlobalContinueEvent {};

  bool _pause = false;

  void Start() override;
  void Update() override;
  void GlobalPause(const GlobalPauseEvent&);
  void GlobalContinue(const GlobalContinueEvent&);
};

}  // namespace shardshot
