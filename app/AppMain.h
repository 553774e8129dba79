#pragma once
// What the executable does with its command line before a run, on every platform: --help, the
// options, the content folder, the content check, the gun icons and the collider bake, and the
// saved-progress path. The run itself is the platform's: the desktop loops over the frames, the
// browser hands them to the page.
#include <filesystem>
#include <functional>

namespace shardshot {

class Resources;
struct AppOptions;

/// Plays the run the options describe with the saved progress at `prefsPath`; the exit status.
using PlayRun = std::function<int(const AppOptions& options, Resources& resources, const std::filesystem::path& prefsPath)>;

/// The executable's main: reads the command line and does what it asks, the run through `play`.
int AppMain(int argc, char** argv, const PlayRun& play);

}  // namespace shardshot
