/*
 * Returns the version string the build supplies as SHARDSHOT_VERSION.
 */
#include "game/base/GameVersion.h"

namespace shardshot {

const char* GameVersion() { return SHARDSHOT_VERSION; }

}  // namespace shardshot
