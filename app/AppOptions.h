#pragma once
// The shardshot command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/WallDate.h"

namespace shardshot {

struct AppOptions {
  bool headless = false;
  bool autoplay = false;
  bool checkContent = false;
  bool verbose = false;  // every log line on the console too, not only in the log file
  int levels = -1;   // with autoplay: stop after this many completed levels
  bool allLevels = false;  // --levels all: stop once the rest of the level list is won
  int level = 0;     // play from this ordinary level (the number the HUD shows); 0: saved progress
  int frames = -1;   // stop after this many frames
  unsigned long long seed = 1;
  bool seedGiven = false;
  std::string prefsPath;
  std::string contentDir;
  std::string screenshotPath;
  std::string reportPath;
  std::string botSettingsPath;  // keys laid over content/settings/autoplay.json
  std::string gunIconsDir;      // draw every gun's shop icon into this folder and exit
  std::optional<WallDate> date;  // headless: the local date-time the run starts at
  std::vector<std::string> bakeColliders;  // enemy templates to run the collider tool on, then exit
  int width = 720;
  int height = 1280;
};

/// Parses the arguments after the program name. On a fault returns nullopt and sets `error`.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);

/// Why `dir` cannot serve as the content folder (missing, not a folder, unreadable), or nothing.
std::optional<std::string> ContentDirFault(const std::filesystem::path& dir);

/// The usage text printed for --help and for a bad command line.
const char* AppUsage();

}  // namespace shardshot
