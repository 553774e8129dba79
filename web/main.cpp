// shardshot in a browser page: the page gives the command line; the run starts and its frames
// are handed to the browser, and main returns to the page while it plays.
#include "app/AppMain.h"
#include "app/AppOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "web/browser/BrowserRun.h"

using namespace shardshot;

int main(int argc, char** argv) {
  return AppMain(argc, argv, [](const AppOptions& options, Resources& resources, const std::filesystem::path& prefsPath) {
    // The log goes to the browser's console only: a file beside the saves would be copied
    // to the browser's storage with them every time.
    if (!options.verbose) Log::SetConsoleLevel(LogLevel::Notice);
    return PlayInBrowser(options, resources.ContentDir(), prefsPath.string()) ? 0 : 1;
  });
}
