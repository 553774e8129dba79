#pragma once
// Where a run's log goes. The whole log is written to a file beside the saved progress (the
// store "progress.db" logs to "progress.log"), emptied at every start; the console keeps the
// warnings, the errors and what the player needs to know, unless it is asked for everything.
#include <filesystem>

namespace shardshot {

/// The log file of a run whose progress is saved in `prefsPath`: the same folder and name with
/// the extension ".log", never the store itself.
std::filesystem::path LogPathFor(const std::filesystem::path& prefsPath);

/// Opens the log file of `prefsPath` and, unless `verbose`, keeps the chatter off the console;
/// then tells the player where progress is saved and where the log is. When the file cannot be
/// written the console keeps everything. Returns the log file, or "" when none is written.
std::filesystem::path StartRunLog(const std::filesystem::path& prefsPath, bool verbose);

}  // namespace shardshot
