// The shardshot executable asked for a picture without a display: it draws its scene offscreen
// and writes the last frame as a PNG. Skipped when the executable has not been built.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"

namespace fs = std::filesystem;

namespace shardshot {
namespace {

TEST(AppScreenshotTest, HeadlessRunWritesAFullPortraitPicture) {
  fs::path game = fs::path(SHARDSHOT_BINARY_DIR) / "app" / "shardshot";
  if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
  const std::string stem = (fs::temp_directory_path() / ("shardshot_shot_" + std::to_string(::getpid()))).string();
  const std::string shot = stem + ".png", prefs = stem + ".db";
  // No display at all: the offscreen driver must be chosen by the game itself.
  std::string line = "env -u DISPLAY -u SDL_VIDEODRIVER " + game.string() + " --headless --frames 60 --screenshot " +
                     shot + " --prefs " + prefs + " > " + stem + ".log 2>&1";
  int status = std::system(line.c_str());
  for (const char* suffix : {".db", ".db-wal", ".db-shm", ".log"}) fs::remove(stem + suffix);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Log::SetQuiet(true);
  auto picture = Screenshot::LoadPng(shot);
  fs::remove(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 720);
  EXPECT_EQ(picture->height, 1280);
  std::set<uint32_t> colours;
  for (size_t i = 0; i < picture->pixels.size(); i += 4)
    colours.insert(picture->pixels[i] | picture->pixels[i + 1] << 8 | picture->pixels[i + 2] << 16);
  EXPECT_GT(colours.size(), 1000u);
}

}  // namespace
}  // namespace shardshot
