/*
 * Turns pause and continue events into a flag that Update enforces on the global time scale.
 */
#include "game/level/PauseControllerUc.h"

#include "engine/core/Time.h"
#include "game/base/GEventPool.h"

namespace shardshot {

void PauseControllerUc::Start() {
  GEventPool::AddListener<GlobalPauseEvent>(*this, [this](const GlobalPauseEvent& e) { GlobalPause(e); });
  GEventPool::AddListener<GlobalContinueEvent>(*this, [this](const GlobalContinueEvent& e) { GlobalContinue(e); });
}

void PauseControllerUc::GlobalPause(const GlobalPauseEvent&) { _pause = true; }

void PauseControllerUc::GlobalContinue(const GlobalContinueEvent&) {
  // The flag is cleared first so Update stops forcing 0. The scale returns to 1, not to its value
  // before the pause.
  _pause = false;
  Time::Get().timeScale = 1;
}

void PauseControllerUc::Update() {
  if (_pause && Time::Get().timeScale > 0) Time::Get().timeScale = 0;
}

}  // namespace shardshot
