// Where a run's log goes: beside the saved progress, named after it, and never onto the store;
// what the console keeps of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/RunLog.h"
#include "engine/core/Log.h"

using namespace shardshot;

// Only the last extension is replaced: two.dots.db becomes two.dots.log, and a name without one,
// such as store, gets .log added.
TEST(RunLog, TheLogLiesBesideTheStoreAndIsNeverTheStore) {
  const struct {
    const char* prefs;
    const char* log;
  } cases[] = {
      {"/home/p/.local/share/shardshot/progress.db", "/home/p/.local/share/shardshot/progress.log"},
      {"build/play/progress.db", "build/play/progress.log"},
      {"p.db", "p.log"},
      {"/tmp/store", "/tmp/store.log"},
      {"/tmp/odd.log", "/tmp/odd.log.log"},  // replacing the extension would name the store itself
      {"/tmp/two.dots.db", "/tmp/two.dots.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogPathFor(c.prefs).string(), c.log) << c.prefs;
}

TEST(RunLog, ARunTellsWhereProgressAndTheLogAreAndKeepsTheChatterOffTheConsole) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("shardshot-runlog-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Quiet is shared by the whole process and another test may have left it on, which would empty
  // the console text checked here.
  Log::SetQuiet(false);
  const struct {
    fs::path prefs;
    bool verbose;
    bool fileWritten;
    bool chatterOnConsole;
  } cases[] = {
      {dir / "progress.db", false, true, false},
      {dir / "progress.db", true, true, true},
      {dir / "no-such-folder" / "progress.db", false, false, true},  // the console keeps everything
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefs.string() + (c.verbose ? " verbose" : ""));
    LogCapture capture;
    ::testing::internal::CaptureStderr();
    // The capture is already running at this point because the lines StartRunLog itself writes are
    // checked too.
    const fs::path logPath = StartRunLog(c.prefs, c.verbose);
    Log::Info("Shoot");
    const std::string console = ::testing::internal::GetCapturedStderr();
    // Closed before the file is read back below, so that no line is still held in a buffer, and so
    // that the next case starts without an open log.
    Log::CloseFile();
    // The console level outlives the case, so it is put back before the next one.
    Log::SetConsoleLevel(LogLevel::Debug);

    EXPECT_NE(console.find("progress is saved in '" + c.prefs.string() + "'"), std::string::npos) << console;
    EXPECT_EQ(console.find("Shoot") != std::string::npos, c.chatterOnConsole) << console;
    if (c.fileWritten) {
      EXPECT_EQ(logPath, dir / "progress.log");
      EXPECT_NE(console.find("the full log is in '" + logPath.string() + "'"), std::string::npos) << console;
      std::ifstream in(logPath);
      std::stringstream text;
      text << in.rdbuf();
      EXPECT_NE(text.str().find("Shoot\n"), std::string::npos) << "the file has every line";
    } else {
      EXPECT_TRUE(logPath.empty());
      // The expected text stops before the closing quote, which leaves open whatever follows the
      // path.
      EXPECT_NE(console.find("[warning] shardshot: the log cannot be written to '" + (dir / "no-such-folder" / "progress.log").string()),
                std::string::npos)
          << console;
    }
  }
  fs::remove_all(dir);
}
