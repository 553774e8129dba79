#include "engine/core/ContentLocation.h"

#include <system_error>

namespace shardshot {

namespace fs = std::filesystem;

std::vector<fs::path> ContentDirCandidates(const fs::path& exeDir) {
  // Both paths come from the build: the install layout and the tree this was built from.
  return {exeDir / "content", (exeDir / SHARDSHOT_INSTALLED_CONTENT).lexically_normal(), SHARDSHOT_SOURCE_CONTENT};
}

fs::path FindContentDir(const fs::path& exeDir) {
  std::vector<fs::path> candidates = ContentDirCandidates(exeDir);
  for (const fs::path& dir : candidates) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return dir;
  }
  return candidates.back();
}

fs::path DefaultContentDir() {
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) return SHARDSHOT_SOURCE_CONTENT;
  return FindContentDir(exe.parent_path());
}

}  // namespace shardshot
