/*
 * Deactivates the owning object once, from Start, and keeps no state.
 */
#include "game/props/HideObjectUc.h"

#include "engine/core/SceneObject.h"

namespace shardshot {

void HideObjectUc::Start() { Object().SetActive(false); }

}  // namespace shardshot
