#pragma once
// `--level K`: a run that starts at an ordinary level of the list instead of the first, by
// setting the saved level counters before the level scene first loads. Only a store without
// progress is changed, so a player's saved progress is never overwritten.
#include <optional>
#include <string>

namespace shardshot {

class PrefsStore;
class Resources;

/// The number of ordinary levels the level scene lists, or nothing with `error` set when the
/// scene or its LevelManager cannot be read.
std::optional<int> OrdinaryLevelCount(Resources& resources, std::string& error);

/// Makes the first load play ordinary level `level` (1-based, the number the HUD shows): the
/// stored "Level" and "FakeLevel" become level - 1 and "RewardedLevel" 0. Returns why it
/// cannot (a level beyond the list, a store that already holds progress), or nothing.
std::optional<std::string> StartAtLevel(int level, Resources& resources, PrefsStore& prefs);

}  // namespace shardshot
