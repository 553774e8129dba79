// The executable's collider bake: an enemy template without its lists gets them, in the file's
// own style, and a second bake writes the same bytes; the shipped enemies are exactly what the
// tool writes, so a change to the figures that is not baked fails here; and a broken template
// stops the bake with the file named, leaving every file as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/ColliderBake.h"
#include "app/GameSetup.h"
#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace shardshot {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// The template as it was before any bake: no layers and no smart parts.
std::string Unbaked(const std::string& baked) {
  Json j = Json::parse(baked);
  for (Json& patch : j["patches"]) {
    if (!patch.contains("components")) continue;
    Json& components = patch["components"];
    // The iterator moves by hand because erase returns the element after the removed one: erasing
    // index 1 of three leaves it on the third, and stepping again would skip that one.
    for (auto c = components.begin(); c != components.end();) {
      if ((*c)["type"] == "SmartBodyColliderUc") {
        c = components.erase(c);
        continue;
      }
      c->erase("layers");
      ++c;
    }
  }
  return j.dump(1) + "\n";
}

// Each test runs the built executable against its own copy of the content folder, so a bake writes
// to the copy while the source tree stays the reference to compare with.
class ColliderBakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    // The process id and the test name keep tests that run side by side out of each other's
    // folder.
    _dir = fs::temp_directory_path() / ("shardshot_collider_bake_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id has to go first: without an overwrite
    // option, fs::copy fails on a file that already exists.
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    fs::copy(fs::path(SHARDSHOT_SOURCE_DIR) / "content", _dir / "content",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void TearDown() override { fs::remove_all(_dir); }

  fs::path Enemy(const std::string& name) const { return _dir / "content" / "enemies" / (name + ".json"); }
  // Reads from the source tree, not the copy, so the answer stays the same whatever a test has
  // written or baked.
  static std::string Shipped(const std::string& name) {
    return ReadBytes(fs::path(SHARDSHOT_SOURCE_DIR) / "content" / "enemies" / (name + ".json"));
  }
  void Write(const std::string& name, const std::string& text) const {
    WriteBytes(Enemy(name), text);
  }

  /// Runs `shardshot --content <copy> --bake-colliders <names>`; the exit status.
  int Bake(const std::string& names) {
    const fs::path log = _dir / "output.txt";
    // The names go to the shell unquoted, so "Fly Blue" arrives as two arguments. Stderr is
    // redirected after stdout and lands in the same file, which each run starts afresh.
    std::string line = std::string(SHARDSHOT_EXE) + " --content " + (_dir / "content").string() +
                       " --bake-colliders " + names + " > " + log.string() + " 2>&1";
    int status = std::system(line.c_str());
    _output = ReadBytes(log);
    // The exit code is defined only for a normal exit; -1 stands for the rest and matches neither
    // the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path _dir;
  std::string _output;
};

TEST_F(ColliderBakeTest, AnUnbakedTemplateGetsItsListsAndASecondBakeWritesTheSameBytes) {
  const std::string shipped = Shipped("Blue");
  Write("Blue", Unbaked(shipped));
  // Without a real difference at the start, a tool that wrote nothing would pass the comparison
  // below.
  ASSERT_NE(ReadBytes(Enemy("Blue")), shipped);

  ASSERT_EQ(Bake("Blue"), 0) << _output;
  const std::string first = ReadBytes(Enemy("Blue"));
  EXPECT_EQ(first, shipped);
  Json baked = Json::parse(first);
  for (const Json& patch : baked["patches"]) {
    if (!patch.contains("components") || patch["components"][0]["type"] != "BodyColliderUc") continue;
    SCOPED_TRACE(patch["path"].get<std::string>());
    const Json& body = patch["components"][0];
    // Stops here on an empty list, since back() below would have no last element to give.
    ASSERT_FALSE(body["layers"].empty());
    EXPECT_EQ(body["layers"].back()["name"], "Layer_0");  // the core breaks last
    // The smart part stands beside it with the hit reaction of the part and the same pieces.
    ASSERT_GE(patch["components"].size(), 2u);
    const Json& smart = patch["components"][1];
    EXPECT_EQ(smart["type"], "SmartBodyColliderUc");
    // A body part that leaves out animationType counts as "None", and its smart part has to spell
    // that out.
    EXPECT_EQ(smart["reactorAnimationType"], body.value("animationType", "None"));
    EXPECT_EQ(smart["mainRenders"], body["layers"].back()["skinnedMeshRenderers"]);
  }

  // This run names the template with its folder, which has to reach the same file as the bare name
  // did.
  ASSERT_EQ(Bake("enemies/Blue"), 0) << _output;
  EXPECT_EQ(ReadBytes(Enemy("Blue")), first);
  EXPECT_NE(_output.find("(unchanged)"), std::string::npos) << _output;
}

TEST_F(ColliderBakeTest, TheShippedEnemiesAreWhatTheToolWrites) {
  RegisterGameTypes();
  LogCapture quiet;
  Resources resources(DefaultContentDir());
  Engine loading;
  const auto names = BakeableEnemyTemplates(resources);
  // An empty list would let the loop pass without checking a single enemy.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string error;
    const std::string baked = BakeColliderTemplate(resources, name, error);
    EXPECT_EQ(error, "");
    // Compared inside EXPECT_TRUE so that a mismatch prints the advice below and not two whole
    // templates.
    EXPECT_TRUE(baked == ReadBytes(resources.ContentDir() / (name + ".json")))
        << "content/" << name << ".json is not what the collider tool writes: run `shardshot --bake-colliders all`";
  }
}

TEST_F(ColliderBakeTest, ABrokenTemplateStopsTheBakeWithItsFileNamedAndNothingWritten) {
  struct Case {
    const char* name;
    const char* names;  // given to --bake-colliders
    std::function<void(Json&)> breakFly;
    const char* message;
  };
  // The last case puts the good template before the missing one, so a tool that wrote each file as
  // soon as it was baked would show up as a changed Blue.
  const Case cases[] = {
      {"a patch that reaches nothing", "Fly Blue",
       [](Json& j) { j["patches"].push_back(Json{{"path", "Puppet/Tail"}, {"tag", "Enemy"}}); },
       "enemies/Fly.json: the template did not load"},
      {"a body part outside the patches", "all",
       [](Json& j) { j["components"].push_back(Json{{"type", "BodyColliderUc"}, {"layerHealth", 10}}); },
       "enemies/Fly.json: the body part 'Fly' has its BodyColliderUc outside the file's patches"},
      {"a body part whose capsule holds no piece", "Fly",
       [](Json& j) {
         j["patches"].push_back(Json{{"path", "Puppet"},
                                     {"children", Json::array({Json{{"name", "Tail"},
                                                                    {"position", {0, 10, 0}},
                                                                    {"components", Json::array({
                                                                                       Json{{"type", "CapsuleCollider"}},
                                                                                       Json{{"type", "BodyColliderUc"},
                                                                                            {"layerHealth", 10}},
                                                                                   })}}})}});
       },
       "enemies/Fly.json: the body part 'Fly/Puppet/Tail' has no piece inside its capsule"},
      {"a file that is not there", "Blue Nobody", nullptr, "enemies/Nobody.json: the template did not load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are set anew, so one case's damage does not reach the next. Blue goes in unbaked
    // because baking the shipped one would write the same bytes and hide a stray write.
    Write("Blue", Unbaked(Shipped("Blue")));
    Write("Fly", Shipped("Fly"));
    if (c.breakFly) {
      Json fly = Json::parse(Shipped("Fly"));
      c.breakFly(fly);
      Write("Fly", fly.dump(1) + "\n");
    }
    const std::string blue = ReadBytes(Enemy("Blue")), fly = ReadBytes(Enemy("Fly"));
    EXPECT_EQ(Bake(c.names), 1) << _output;
    // Joining the message to the content folder makes the expected text begin with the broken
    // file's full path inside the copy.
    EXPECT_NE(_output.find((_dir / "content" / c.message).string()), std::string::npos) << _output;
    EXPECT_EQ(ReadBytes(Enemy("Blue")), blue);
    EXPECT_EQ(ReadBytes(Enemy("Fly")), fly);
  }
}

}  // namespace
}  // namespace shardshot
