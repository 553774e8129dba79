#pragma once
// One run of the game as the command line asks, shared by the executable and the scenario
// benchmark: it opens saved progress, starts the engine with its modules and the first scene,
// lets the bot play when asked, drives the frames until the run is over, prints what happened and
// writes the report.
#include <string>

namespace shardshot {

class Resources;
struct AppOptions;

/// Exit status of a run.
enum RunStatus : int {
  kRunOk = 0,
  kRunFailed = 1,   // no window, a screenshot or report that could not be written, bad settings,
                    // a --level the list or the store refuses
  kRunStuck = 3,    // the bot played for ten minutes of game time without a level ending
};

/// Plays the run the options describe with saved progress in `prefsPath`.
int RunGame(const AppOptions& options, Resources& resources, const std::string& prefsPath);

}  // namespace shardshot
