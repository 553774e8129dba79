// The executable drawing the guns' icons: one picture per gun of the shipped gun list, each
// centred and filling its tile on a transparent background, the same bytes on every run; and a
// gun whose model does not load stops it with the gun and the file named, leaving the icons
// already there untouched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GunIcons.h"
#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace shardshot {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class GunIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = fs::temp_directory_path() /
           ("shardshot_gun_icons_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    Log::SetQuiet(true);
  }
  void TearDown() override { fs::remove_all(_dir); }

  /// Runs `shardshot --content content --gun-icons out` without a display; the exit status.
  int Run(const fs::path& content, const fs::path& out) {
    const fs::path log = _dir / "output.txt";
    std::string line = "env -u DISPLAY -u SDL_VIDEODRIVER " + std::string(SHARDSHOT_EXE) + " --content " +
                       content.string() + " --gun-icons " + out.string() + " > " + log.string() + " 2>&1";
    int status = std::system(line.c_str());
    _output = ReadBytes(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  /// Every file under `dir`, by its path inside it, with its bytes.
  static std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).generic_string()] = ReadBytes(entry.path());
    return files;
  }

  fs::path _dir;
  std::string _output;
};

TEST_F(GunIconsTest, EveryShippedGunGetsACentredIconThatRepeatsByteForByte) {
  const fs::path content = fs::path(SHARDSHOT_SOURCE_DIR) / "content";
  std::set<std::string> sprites;
  const auto shoot = nlohmann::json::parse(std::ifstream(content / "data" / "Shoot.json"));
  std::set<std::string> layers;
  for (const auto& gun : shoot["guns"]) {
    sprites.insert(gun["gunSprite"].get<std::string>());
    for (const char* layer : kGunLayers) layers.insert(GunLayerSprite(gun["gunSprite"].get<std::string>(), layer));
  }
  ASSERT_FALSE(sprites.empty());
  // The level scene's unlock pictures are drawn here.
  const auto level = nlohmann::json::parse(std::ifstream(content / "scenes" / "Level.json"));
  int popupSprites = 0;
  for (const auto& object : level["children"])
    for (const auto& component : object.value("components", nlohmann::json::array()))
      if (component["type"] == "GunPopupManager")
        for (const auto& entry : component["gunPopupSprites"])
          for (const char* key : {"whiteSprite", "blackSprite", "colorSprite"}) {
            ++popupSprites;
            EXPECT_TRUE(layers.count(entry[key].get<std::string>())) << entry[key] << " is not a layer this tool draws";
          }
  EXPECT_GT(popupSprites, 0) << "the level scene has unlock pictures";

  ASSERT_EQ(Run(content, _dir / "first"), 0) << _output;
  ASSERT_EQ(Run(content, _dir / "second"), 0) << _output;
  const auto first = Files(_dir / "first"), second = Files(_dir / "second");
  std::set<std::string> written;
  for (const auto& [name, bytes] : first) written.insert(name);
  std::set<std::string> expected = sprites;
  expected.insert(layers.begin(), layers.end());
  EXPECT_EQ(written, expected) << "one icon and its three layers per gun, at the names the game reads, and nothing else";
  EXPECT_TRUE(first == second) << "two runs drew different bytes";

  for (const std::string& sprite : sprites) {
    SCOPED_TRACE(sprite);
    auto icon = Screenshot::LoadPng((_dir / "first" / sprite).string());
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, kGunIconWidth);
    ASSERT_EQ(icon->height, kGunIconHeight);
    int x0 = icon->width, y0 = icon->height, x1 = -1, y1 = -1, opaque = 0;
    for (int y = 0; y < icon->height; ++y)
      for (int x = 0; x < icon->width; ++x)
        if (icon->At(x, y)[3] == 255) {
          ++opaque;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_GT(opaque, icon->width * icon->height / 10);
    for (auto [x, y] : {std::pair{0, 0}, {icon->width - 1, 0}, {0, icon->height - 1}})
      EXPECT_EQ(icon->At(x, y)[3], 0) << "the background shows through at " << x << "," << y;
    // Centred, inside the tile's margin, and as large as the margin lets it be one way or the other.
    EXPECT_NEAR((x0 + x1) / 2.0, (icon->width - 1) / 2.0, 2.0);
    EXPECT_NEAR((y0 + y1) / 2.0, (icon->height - 1) / 2.0, 2.0);
    EXPECT_GE(std::min(x0, y0), 4);
    EXPECT_TRUE(x1 - x0 >= icon->width - 20 || y1 - y0 >= icon->height - 20)
        << "the gun spans " << x1 - x0 + 1 << " x " << y1 - y0 + 1;
    // The unlock picture's layers cover exactly the icon's pixels: the silhouettes in one flat
    // colour each, the colour layer as the icon is.
    for (const char* layer : kGunLayers) {
      SCOPED_TRACE(layer);
      auto picture = Screenshot::LoadPng((_dir / "first" / GunLayerSprite(sprite, layer)).string());
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->pixels.size(), icon->pixels.size());
      int wrong = 0;
      for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x) {
          const uint8_t* p = picture->At(x, y);
          const uint8_t* i = icon->At(x, y);
          const bool flat = std::string(layer) != "Color";
          const uint8_t shade = std::string(layer) == "White" ? 255 : 24;
          if (p[3] != i[3] || (i[3] > 0 && (flat ? p[0] != shade || p[1] != shade || p[2] != shade
                                                 : p[0] != i[0] || p[1] != i[1] || p[2] != i[2])))
            ++wrong;
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A content folder of two guns, the second one broken in each way a model can fail to load;
// icons from an earlier run are already in place.
TEST_F(GunIconsTest, AGunThatDoesNotLoadIsNamedAndNoIconIsReplaced) {
  const std::string good = R"({ "name": "Good", "children": [ { "name": "Model", "builder": "VoxelModel",
      "params": { "voxelSize": 0.05, "boxes": [ { "from": [0, 0, 0], "size": [2, 3, 8], "color": "#ff8800" } ] } } ] })";
  struct Case {
    const char* what;
    const char* model;  // the broken gun's file, or null for none at all
    const char* reason;
  } cases[] = {
      {"a colour not in the palette",
       R"({ "name": "Broken", "children": [ { "name": "Model", "builder": "VoxelModel",
           "params": { "boxes": [ { "from": [0, 0, 0], "size": [1, 1, 1], "color": "steel" } ] } } ] })",
       "steel"},
      {"a file that is not JSON", "{ \"name\": \"Broken\",", "Broken.json"},
      {"no file", nullptr, "Broken.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path content = _dir / "content";
    fs::remove_all(content);
    WriteBytes(content / "data" / "Shoot.json", R"({ "guns": [
        { "gunName": "Good", "gunTemplate": "guns/Good", "gunSprite": "ui/guns/Good.png" },
        { "gunName": "Rusty", "gunTemplate": "guns/Broken", "gunSprite": "ui/guns/Broken.png" } ] })");
    WriteBytes(content / "guns" / "Good.json", good);
    if (c.model) WriteBytes(content / "guns" / "Broken.json", c.model);
    WriteBytes(content / "ui" / "guns" / "Good.png", "the good icon of an earlier run");
    WriteBytes(content / "ui" / "guns" / "Broken.png", "the broken gun's icon of an earlier run");
    const auto before = Files(content / "ui");

    EXPECT_EQ(Run(content, content), 1) << _output;
    const std::string file = (content / "guns" / "Broken.json").string();
    EXPECT_NE(_output.find("the gun 'Rusty' (" + (content / "data" / "Shoot.json").string() + " guns[1]): its model " +
                           file + " did not load"),
              std::string::npos)
        << _output;
    EXPECT_NE(_output.find(c.reason), std::string::npos) << _output;
    EXPECT_TRUE(Files(content / "ui") == before) << "an icon was written or left half written";
  }
}

}  // namespace
}  // namespace shardshot
