// The command line: every option's value, and faults that must stop the program with usage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/AppOptions.h"

using namespace shardshot;

// One command line carries the whole set, so the options are also shown to work side by side:
// --date is accepted because --headless is there, and --verbose is still read after the list of
// --bake-colliders names.
TEST(AppOptions, ReadsEveryOption) {
  std::string error;
  auto o = ParseAppOptions({"--headless", "--frames", "120", "--seed", "42", "--prefs", "/tmp/p.db", "--levels", "5",
                            "--level", "12", "--autoplay", "--width", "360", "--height", "640", "--report", "r.json",
                            "--screenshot", "s.png", "--content", "c", "--check-content", "--bot-settings", "b.json",
                            "--bake-colliders", "Blue", "enemies/Fly", "--verbose", "--gun-icons", "icons", "--date", "2026-12-24 23:50:00"},
                           error);
  // ASSERT rather than EXPECT, because the lines below dereference the result; on a refusal the
  // parser's reason is printed.
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_TRUE(o->autoplay);
  EXPECT_TRUE(o->checkContent);
  EXPECT_TRUE(o->verbose);
  EXPECT_EQ(o->frames, 120);
  EXPECT_EQ(o->seed, 42u);
  // The default seed is 1, so the value alone could not tell a given --seed 1 from no option; this
  // flag can.
  EXPECT_TRUE(o->seedGiven);
  EXPECT_EQ(o->levels, 5);
  EXPECT_EQ(o->level, 12);
  EXPECT_EQ(o->width, 360);
  EXPECT_EQ(o->height, 640);
  EXPECT_EQ(o->prefsPath, "/tmp/p.db");
  EXPECT_EQ(o->reportPath, "r.json");
  EXPECT_EQ(o->screenshotPath, "s.png");
  EXPECT_EQ(o->contentDir, "c");
  EXPECT_EQ(o->botSettingsPath, "b.json");
  EXPECT_EQ(o->gunIconsDir, "icons");
  EXPECT_EQ(o->bakeColliders, (std::vector<std::string>{"Blue", "enemies/Fly"}));  // up to the next option
  ASSERT_TRUE(o->date);
  EXPECT_EQ(o->date->ToString(), "2026-12-24 23:50:00");
}

// The defaults of -1 frames and level 0 lie outside what the options accept: --frames takes zero
// or more and --level counts from 1, so these values can only mean that nothing was given.
TEST(AppOptions, DefaultsWithoutArguments) {
  std::string error;
  auto o = ParseAppOptions({}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->headless);
  EXPECT_FALSE(o->verbose) << "the chatter goes to the log file";
  EXPECT_EQ(o->frames, -1);
  EXPECT_EQ(o->level, 0) << "saved progress decides the level";
  EXPECT_EQ(o->seed, 1u);
  EXPECT_EQ(o->width, 720);
  EXPECT_EQ(o->height, 1280);
}

TEST(AppOptions, LevelsAllPlaysToTheEndOfTheList) {
  std::string error;
  auto o = ParseAppOptions({"--levels", "all", "--level", "40"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->allLevels);
  EXPECT_EQ(o->levels, -1) << "no count of wins";
  EXPECT_EQ(o->level, 40);
  // The second --levels must undo the first one completely: it sets the count to 3 and also clears
  // allLevels.
  auto counted = ParseAppOptions({"--levels", "all", "--levels", "3"}, error);
  ASSERT_TRUE(counted) << error;
  EXPECT_FALSE(counted->allLevels) << "the last --levels counts";
  EXPECT_EQ(counted->levels, 3);
  EXPECT_FALSE(ParseAppOptions({}, error)->allLevels);
}

// Each case pairs a command line with a piece of the expected message. A value in the right form
// can still be refused: 2026-02-30 looks like a date but February has no 30th, and a valid --date
// fails without --headless.
TEST(AppOptions, FaultsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a number"},
      {{"--frames", "ten"}, "'ten' is not a whole number"},
      {{"--frames", "-3"}, "is not a whole number of zero or more"},
      {{"--seed", "1.5"}, "--seed: '1.5' is not a whole number"},
      {{"--width", "0"}, "must be above zero"},
      {{"--level"}, "--level needs a number"},
      {{"--level", "0"}, "--level: levels are numbered from 1"},
      {{"--level", "-2"}, "--level: '-2' is not a whole number"},
      {{"--level", "7th"}, "--level: '7th' is not a whole number"},
      {{"--levels", "All"}, "--levels: 'All' is not a whole number"},
      {{"--prefs"}, "--prefs needs a path"},
      {{"--bot-settings"}, "--bot-settings needs a path"},
      {{"--gun-icons"}, "--gun-icons needs a path"},
      {{"--bake-colliders"}, "--bake-colliders needs a template name or all"},
      {{"--bake-colliders", "--headless"}, "--bake-colliders needs a template name or all"},
      {{"--bake-colliders", "Blue", ""}, "--bake-colliders: a template name is empty"},
      {{"--headless", "--date"}, "--date needs a date and time"},
      {{"--headless", "--date", "2026-02-30 10:00:00"}, "--date: '2026-02-30 10:00:00' is not a date and time"},
      {{"--headless", "--date", "24.12.2026"}, "is not a date and time"},
      {{"--date", "2026-12-24 23:50:00"}, "--date needs --headless"},
  };
  // The error string is new in each round, so a message left by one case cannot satisfy the next.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseAppOptions(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// An empty path is a mistake on the command line, never "not given": an empty --prefs would
// otherwise fall back to the player's real saved progress.
TEST(AppOptions, AnEmptyPathIsRefused) {
  for (const char* option : {"--prefs", "--content", "--screenshot", "--report", "--bot-settings", "--gun-icons"}) {
    std::string error;
    EXPECT_FALSE(ParseAppOptions({"--headless", option, ""}, error)) << option;
    // The whole message is compared here: for --prefs it is "--prefs: the path is empty", distinct
    // from the "needs a path" given when the value is missing.
    EXPECT_EQ(error, std::string(option) + ": the path is empty");
  }
}

TEST(AppOptions, AContentFolderThatCannotServeIsNamedWithTheReason) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("shardshot-content-dir-" + std::to_string(::getpid()));
  fs::create_directories(dir / "locked");
  std::ofstream(dir / "file.json") << "{}";
  fs::permissions(dir / "locked", fs::perms::none);
  const bool privileged = ::geteuid() == 0;  // root reads a folder without permissions
  struct Case {
    fs::path path;
    const char* reason;  // empty: the folder serves
  } cases[] = {
      {SHARDSHOT_SOURCE_DIR "/content", ""},
      {dir / "missing", "does not exist"},
      {dir / "file.json", "is not a folder"},
      {dir / "locked", privileged ? "" : "cannot be read"},
  };
  for (const Case& c : cases) {
    auto fault = ContentDirFault(c.path);
    if (*c.reason == 0) {
      // The fault's text is read only when the expectation fails, which is when a fault exists, so
      // an empty result is not dereferenced.
      EXPECT_FALSE(fault) << c.path << ": " << *fault;
      continue;
    }
    ASSERT_TRUE(fault) << c.path;
    EXPECT_NE(fault->find(c.path.string()), std::string::npos) << *fault;
    EXPECT_NE(fault->find(c.reason), std::string::npos) << *fault;
  }
  // Without its permissions back, the folder could not be opened by an ordinary user, and
  // remove_all would fail on it.
  fs::permissions(dir / "locked", fs::perms::owner_all);
  fs::remove_all(dir);
}
