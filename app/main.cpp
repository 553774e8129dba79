// shardshot: the executable. Reads the command line, finds saved progress and the content
// folder, and plays the run they describe, frame after frame, with the whole log in a file
// beside the saves.
#include "app/AppMain.h"
#include "app/AppOptions.h"
#include "app/GameRun.h"
#include "app/RunLog.h"
#include "engine/core/Log.h"

using namespace shardshot;

int main(int argc, char** argv) {
  return AppMain(argc, argv, [](const AppOptions& options, Resources& resources, const std::filesystem::path& prefsPath) {
    StartRunLog(prefsPath, options.verbose);
    const int status = RunGame(options, resources, prefsPath.string());
    Log::CloseFile();
    return status;
  });
}
