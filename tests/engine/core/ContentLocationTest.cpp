#include "engine/core/ContentLocation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace shardshot {
namespace {

namespace fs = std::filesystem;

// The install layout as configured for this build, relative to the prefix.
const fs::path kBin = SHARDSHOT_INSTALL_BINDIR;
const fs::path kInstalled = fs::path(SHARDSHOT_INSTALL_DATADIR) / "shardshot" / "content";
const fs::path kSourceContent = fs::path(SHARDSHOT_SOURCE_DIR) / "content";

struct Layout {
  const char* name;
  std::vector<fs::path> folders;  // made under the prefix
  std::vector<fs::path> files;    // plain files in the way of a candidate
  fs::path expected;              // under the prefix; empty: the source tree's content
};
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

// Each case lays out a prefix in a fresh temporary folder, outside the source and build trees.
class ContentLocationTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "shardshot-content-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    prefix = pattern;
  }
  void TearDown() override { fs::remove_all(prefix); }
  fs::path prefix;
};

TEST_P(ContentLocationTest, TheFirstFolderFromTheExecutableWins) {
  const Layout& layout = GetParam();
  fs::create_directories(prefix / kBin);
  for (const fs::path& dir : layout.folders) fs::create_directories(prefix / dir);
  for (const fs::path& file : layout.files) {
    fs::create_directories((prefix / file).parent_path());
    std::ofstream(prefix / file) << "not a folder";
  }
  fs::path found = FindContentDir(prefix / kBin);
  if (layout.expected.empty()) {
    EXPECT_EQ(found, kSourceContent);
  } else {
    EXPECT_TRUE(fs::equivalent(found, prefix / layout.expected)) << found;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ContentLocationTest,
    ::testing::Values(Layout{"Nothing", {}, {}, {}},
                      Layout{"Installed", {kInstalled}, {}, kInstalled},
                      Layout{"BesideTheExecutable", {kBin / "content"}, {}, kBin / "content"},
                      Layout{"BesideWinsOverInstalled", {kBin / "content", kInstalled}, {}, kBin / "content"},
                      Layout{"AFileBesideIsSkipped", {kInstalled}, {kBin / "content"}, kInstalled},
                      Layout{"AFileInstalledIsSkipped", {}, {kInstalled}, {}},
                      Layout{"ContentElsewhereInThePrefixIsNotLookedAt", {"content", "share/content"}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultContentDirTest, ATestProgramInTheBuildFolderUsesTheSourceTreesContent) {
  // Test programs are never installed, wherever the build folder is.
  EXPECT_TRUE(fs::equivalent(DefaultContentDir(), kSourceContent)) << DefaultContentDir();
  EXPECT_TRUE(fs::is_regular_file(DefaultContentDir() / "fonts" / "DejaVuSans-Bold.ttf"));
}

}  // namespace
}  // namespace shardshot
