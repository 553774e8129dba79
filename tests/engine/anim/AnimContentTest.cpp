// The game's authored clips and controllers: every file loads cleanly, and each controller holds
// the states and parameters the game's code and clip events rely on.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/AnimLibrary.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace shardshot;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = DefaultContentDir();

// Lists the names as the library takes them, relative to the folder and without extension:
// anim/clips/enemy/Walk_2.json gives "enemy/Walk_2". Subfolders are searched too, and a missing
// folder throws.
std::vector<std::string> Names(const char* folder) {
  std::vector<std::string> names;
  fs::path dir = kContent / "anim" / folder;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".json") names.push_back(fs::relative(e.path(), dir).replace_extension().string());
  return names;
}

TEST(AnimContent, EveryClipAndControllerLoadsWithoutFaults) {
  Resources resources(kContent);
  AnimLibrary::ClearCache();
  // Created after the cache is cleared and before the first load, so it holds the lines logged
  // while the files are read; one such line fails the test even when the load returned something.
  LogCapture log;
  auto clips = Names("clips");
  auto controllers = Names("controllers");
  // The loops below pass on an empty list, so this floor catches a folder that lists too few
  // clips.
  EXPECT_GE(clips.size(), 30u);
  for (const auto& name : clips) EXPECT_TRUE(AnimLibrary::Clip(name)) << name;
  for (const auto& name : controllers) EXPECT_TRUE(AnimLibrary::Controller(name)) << name;
  for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
  AnimLibrary::ClearCache();
}

// One controller's required names. The lists are minimums: an extra state or parameter in the file
// doesn't fail the test, but a missing or renamed one does.
struct Authored {
  const char* controller;
  std::vector<const char*> states;  // in the base layer
  std::vector<const char*> parameters;
};

TEST(AnimContent, ControllersHoldTheStatesAndParametersTheGameUses) {
  const std::vector<Authored> table = {
      {"Enemy",
       {"Walk", "Walk_2", "Crawl", "Falling", "BodyKick", "LeftKick", "RightKick", "LegsKick", "Shield", "Victory"},
       {"BodyKick", "LeftKick", "RightKick", "LegsKick", "HeadKick", "Crawl", "Shield", "Offset"}},
      {"Hostage", {"Idle", "Victory"}, {"Victory"}},
      {"Giant", {"Idle", "Kicked"}, {"Kick"}},
      {"Player", {"Idle", "Run", "Jump"}, {"Run", "Jump", "Shoot", "Walk"}},
      {"Gun", {"Ready", "Shoot", "Reload", "Pump_1", "Pump_2", "HideGun"}, {"Shoot", "Reload", "HideGun"}},
      {"Camera", {"TremblingLight", "TremblingMedium", "TremblingHard"},
       {"TremblingLight", "TremblingMedium", "TremblingHard"}},
      {"UiButton", {"Show", "Hide", "Freeze"}, {"Show", "Hide", "Freeze"}},
      {"UiPanel", {"Show", "Hide", "Freeze"}, {"Show", "Hide", "Freeze"}},
      {"UiBanner", {"Show"}, {"Show"}},
      {"UiTile", {"Big", "Small"}, {"Big", "Small"}},
  };
  Resources resources(kContent);
  // A failed ASSERT returns before the clear at the end, so the cache is cleared here too.
  AnimLibrary::ClearCache();
  for (const Authored& a : table) {
    auto data = AnimLibrary::Controller(a.controller);
    ASSERT_TRUE(data) << a.controller;
    // Lookups go by the hash of the name and give an index, so 0 is a valid hit and a negative
    // result means absent.
    for (const char* s : a.states)
      EXPECT_GE(data->FindState(0, AnimControllerData::Hash(s)), 0) << a.controller << " lacks state " << s;
    for (const char* p : a.parameters)
      EXPECT_GE(data->FindParameter(AnimControllerData::Hash(p)), 0) << a.controller << " lacks parameter " << p;
  }
  // The player's shot plays on its own layer, over running and jumping.
  auto player = AnimLibrary::Controller("Player");
  // Asserted, since layer 1 is looked up next. The Player row lists "Shoot" only as a parameter,
  // because the table's states are looked up in layer 0.
  ASSERT_EQ(player->Layers().size(), 2u);
  EXPECT_GE(player->FindState(1, AnimControllerData::Hash("Shoot")), 0);
  // The heavy walk shakes the ground; the finale's leg reports its hit.
  auto stomp = AnimLibrary::Clip("enemy/Walk_2");
  ASSERT_TRUE(stomp);
  EXPECT_EQ(stomp->Events().size(), 2u);
  EXPECT_EQ(stomp->Events()[0].function, "Shake");
  auto leg = AnimLibrary::Clip("enemy/LegKick");
  ASSERT_TRUE(leg);
  ASSERT_EQ(leg->Events().size(), 1u);
  EXPECT_EQ(leg->Events()[0].function, "Kicked");
  AnimLibrary::ClearCache();
}

}  // namespace
