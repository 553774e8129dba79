#pragma once
// The game's version as the settings panel shows it. It comes from the version of the CMake
// project, the one place it is written.
namespace shardshot {

/// "major.minor.patch" of this build.
const char* GameVersion();

}  // namespace shardshot
