#pragma once
// The saved progress of the running game: the engine's store. The managers read and write it
// directly on every call, so values survive scene loads and restarts.
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"

namespace shardshot {

/// The store of the current engine; throws when the engine was started without one.
inline PrefsStore& GamePrefs() {
  PrefsStore* prefs = Engine::Current().Prefs();
  if (!prefs) throw std::logic_error("the game has no saved-progress store");
  return *prefs;
}

}  // namespace shardshot
