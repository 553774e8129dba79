/*
 * Provides the single process-wide set of counters, created on first use.
 */
#include "game/services/PlayStats.h"

namespace shardshot {

PlayStats& PlayStats::Current() {
  static PlayStats stats;
  return stats;
}

}  // namespace shardshot
