// The log's two outlets: the file holds every line that is not dropped, the console only lines at
// or above its own level; the capture tests read sees every line whatever the levels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"

using namespace shardshot;
namespace fs = std::filesystem;

namespace {

class LogOutlets : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    _dir = fs::temp_directory_path() / fmt::format("shardshot-log-{}-{}", getpid(), test->name());
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    Log::SetQuiet(false);
  }
  void TearDown() override {
    Log::CloseFile();
    Log::SetConsoleLevel(LogLevel::Debug);
    Log::SetMinimumLevel(LogLevel::Info);
    fs::remove_all(_dir);
  }
  fs::path File(const char* name) const { return _dir / name; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Writes one line of each level, with the console captured; returns what the console showed.
  static std::string WriteOneOfEach() {
    ::testing::internal::CaptureStderr();
    Log::Debug("d");
    Log::Info("i");
    Log::Notice("n");
    Log::Warning("w");
    Log::Error("e");
    return ::testing::internal::GetCapturedStderr();
  }

  fs::path _dir;
};

TEST_F(LogOutlets, EachOutletShowsTheLevelsItIsSetTo) {
  const struct {
    LogLevel console;
    const char* onConsole;
  } cases[] = {
      {LogLevel::Debug, "i\nn\n[warning] w\n[error] e\n"},  // the default: all that is not dropped
      {LogLevel::Notice, "n\n[warning] w\n[error] e\n"},    // a run that keeps the chatter in its file
      {LogLevel::Error, "[error] e\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onConsole);
    ASSERT_TRUE(Log::OpenFile(File("run.log").string()));
    Log::SetConsoleLevel(c.console);
    LogCapture capture;
    EXPECT_EQ(WriteOneOfEach(), c.onConsole);
    EXPECT_EQ(Read(File("run.log")), "i\nn\n[warning] w\n[error] e\n") << "the file holds every line above the minimum";
    EXPECT_EQ(capture.Lines().size(), 5u) << "the capture sees the debug line too";
  }
}

TEST_F(LogOutlets, TheMinimumLevelDropsLinesFromBothOutlets) {
  ASSERT_TRUE(Log::OpenFile(File("run.log").string()));
  Log::SetMinimumLevel(LogLevel::Warning);
  EXPECT_EQ(WriteOneOfEach(), "[warning] w\n[error] e\n");
  EXPECT_EQ(Read(File("run.log")), "[warning] w\n[error] e\n");
  Log::SetMinimumLevel(LogLevel::Debug);
  Log::Debug("shown at last");
  EXPECT_NE(Read(File("run.log")).find("[debug] shown at last\n"), std::string::npos);
}

TEST_F(LogOutlets, AFileIsEmptiedWhenOpenedAndHoldsEachLineAtOnce) {
  ASSERT_TRUE(Log::OpenFile(File("run.log").string()));
  Log::Info("first run");
  Log::CloseFile();
  EXPECT_EQ(Log::FilePath(), "");
  ASSERT_TRUE(Log::OpenFile(File("run.log").string()));
  EXPECT_EQ(Log::FilePath(), File("run.log").string());
  ::testing::internal::CaptureStderr();
  Log::Info("second run");
  ::testing::internal::GetCapturedStderr();
  // Read while the file is still open: a run killed now has its log up to here.
  EXPECT_EQ(Read(File("run.log")), "second run\n");
}

TEST_F(LogOutlets, AFileThatCannotBeOpenedLeavesTheConsoleAsItWas) {
  ASSERT_TRUE(Log::OpenFile(File("run.log").string()));
  EXPECT_FALSE(Log::OpenFile((_dir / "no-such-folder" / "run.log").string()));
  EXPECT_EQ(Log::FilePath(), "");
  ::testing::internal::CaptureStderr();
  Log::Info("still said");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "still said\n");
  EXPECT_EQ(Read(File("run.log")), "") << "the earlier file was closed, not written on";
}

}  // namespace
