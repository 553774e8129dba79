/*
 * Derives the log's path from the save file's path, opens the log there and tells the player where
 * both files are.
 */
#include "app/RunLog.h"

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace shardshot {

fs::path LogPathFor(const fs::path& prefsPath) {
  fs::path log = prefsPath;
  log.replace_extension(".log");
  if (log == prefsPath) log += ".log";  // a store named "x.log" logs to "x.log.log"
  return log;
}

fs::path StartRunLog(const fs::path& prefsPath, bool verbose) {
  const fs::path logPath = LogPathFor(prefsPath);
  if (!Log::OpenFile(logPath.string())) {
    Log::Warning("shardshot: the log cannot be written to '{}'; it stays on the console", logPath.string());
    Log::Notice("shardshot: progress is saved in '{}'", prefsPath.string());
    return {};
  }
  // Reached only with the file open; quieting the console any earlier would lose the chatter
  // altogether if opening failed.
  if (!verbose) Log::SetConsoleLevel(LogLevel::Notice);
  Log::Notice("shardshot: progress is saved in '{}'; the full log is in '{}'", prefsPath.string(), logPath.string());
  return logPath;
}

}  // namespace shardshot
