/*
 * Turns the command line into one action and an exit status. Parsing comes first, then the content
 * folder is checked, and only then are game types registered and resources opened on it. A content
 * check, icon drawing or collider bake ends the process there; otherwise the progress path is
 * settled and `play` gets the run. A bad command line exits with 2, a content fault with 1.
 */
#include "app/AppMain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/ColliderBake.h"
#include "app/GameSetup.h"
#include "app/GunIcons.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessClock.h"
#include "engine/core/Resources.h"
#include "game/startup/ContentCheck.h"

namespace fs = std::filesystem;

namespace shardshot {

namespace {

// An empty XDG_DATA_HOME counts as unset. With HOME=/home/me the path is then
// /home/me/.local/share/shardshot/progress.db; without HOME it starts from the current folder.
fs::path DefaultPrefsPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : ".") / ".local" / "share";
  return base / "shardshot" / "progress.db";
}
}  // namespace

int AppMain(int argc, char** argv, const PlayRun& play) {
  ProcessClock::MarkMainStart();  // start-up times count from here where the kernel cannot say
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is recognised only as the sole argument. The parser has no case for it, so `--headless
  // --help` ends as an unknown option with status 2.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(AppUsage(), stdout);
    return 0;
  }
  std::string error;
  auto parsed = ParseAppOptions(args, error);
  if (!parsed) {
    std::fprintf(stderr, "shardshot: %s\n%s", error.c_str(), AppUsage());
    return 2;
  }
  const AppOptions& options = *parsed;

  fs::path contentDir = options.contentDir.empty() ? DefaultContentDir() : fs::path(options.contentDir);
  if (auto fault = ContentDirFault(contentDir)) {
    std::fprintf(stderr, "shardshot: %s\n", fault->c_str());
    return 1;
  }
  RegisterGameTypes();
  Resources resources(contentDir);
  // The order of these blocks decides when several are asked for: the content check wins over the
  // icons, and the icons over the bake.
  if (options.checkContent) {
    // Templates that run code while loading (builders) need an engine to exist.
    Engine checker;
    ContentCheckResult check = CheckAllContent(resources);
    if (check.Ok()) {
      std::printf("shardshot: content OK (%d files in %s)\n", check.files, resources.ContentDir().c_str());
      return 0;
    }
    std::printf("shardshot: %zu content faults in %d files\n", check.messages.size(), check.files);
    return 1;
  }
  if (!options.gunIconsDir.empty()) {
    if (!options.verbose) Log::SetConsoleLevel(LogLevel::Warning);
    return WriteGunIcons(resources, options.gunIconsDir);
  }

  if (!options.bakeColliders.empty()) {
    if (!options.verbose) Log::SetConsoleLevel(LogLevel::Warning);
    Engine loading;  // builders run while templates load, and they need an engine
    return BakeColliders(resources, options.bakeColliders);
  }

  fs::path prefsPath = options.prefsPath.empty() ? DefaultPrefsPath() : fs::path(options.prefsPath);
  std::error_code ec;
  // A bare file name such as progress.db has no parent to create. This overload puts a failure in
  // `ec` instead of throwing, so `play` is reached either way.
  if (prefsPath.has_parent_path()) fs::create_directories(prefsPath.parent_path(), ec);
  return play(options, resources, prefsPath);
}

}  // namespace shardshot
