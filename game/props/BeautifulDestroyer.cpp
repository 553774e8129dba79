/*
 * Draws one random delay and hands it to the engine's timed Destroy, so no Update is needed.
 */
#include "game/props/BeautifulDestroyer.h"

#include "engine/core/Engine.h"

namespace shardshot {

void BeautifulDestroyer::Start() {
  Engine& engine = Object().GetEngine();
  _delay = engine.GetRandom().Range(MinDelay, MaxDelay);
  engine.Destroy(Object(), _delay);
}

}  // namespace shardshot
