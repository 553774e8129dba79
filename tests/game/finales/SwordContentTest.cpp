// The content checker on the sword's stage and targets: each authoring fault it knows is named
// with its file and place, on a copy of the test content broken one file at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "app/GameSetup.h"
#include "engine/anim/AnimLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/startup/ContentCheck.h"

namespace shardshot {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The order of use is Fresh, then Edit, then Check: a new copy of the test content, one file of it
// changed, and the checker's complaints about the result.
class SwordContent : public ::testing::Test {
 protected:
  SwordContent() {
    RegisterGameTypes();
    // The process id and the test's name keep runs side by side out of one another's folder.
    dir = fs::temp_directory_path() / ("shardshot-sword-content-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  ~SwordContent() override { fs::remove_all(dir); }
  void Fresh() {
    // Clears the last edit, and the copy needs it too: without an overwrite option fs::copy fails
    // on a file that is already there.
    fs::remove_all(dir);
    fs::copy(SHARDSHOT_SOURCE_DIR "/tests/content", dir, fs::copy_options::recursive);
  }
  void Edit(const std::string& name, const std::function<void(json&)>& change) {
    const fs::path file = dir / (name + ".json");
    json j = json::parse(std::ifstream(file));
    change(j);
    fs::remove(file);  // a linked file is replaced, not written through
    // The temporary stream closes at the end of the statement, so the file is whole before Check
    // reads it.
    std::ofstream(file) << j.dump(1);
  }
  std::string Check() {
    LogCapture quiet;
    // The animation cache is static and could carry entries over from the copy before, so it is
    // emptied before a new Resources reads the folder.
    AnimLibrary::ClearCache();
    Resources resources(dir);
    std::string all;
    // One message a line; an empty result means no faults.
    for (const auto& m : CheckAllContent(resources).messages) all += m + "\n";
    return all;
  }
  fs::path dir;
};

TEST_F(SwordContent, EachStageFaultIsNamedWithItsFileAndPlace) {
  struct Breakage {
    const char* what;
    const char* file;
    std::function<void(json&)> change;
    const char* message;  // expected after the folder
  };
  // The edits reach objects by their place in the JSON, and the messages repeat those places, so
  // reordering children or components in the content means changing both here.
  const Breakage cases[] = {
      {"a seventh tower layer", "finales/Tower",
       [](json& j) { auto& layers = j["components"][0]["layers"]; layers.push_back(layers[0]); },
       "finales/Tower.json: components[0].layers: has 7 layers; a tower has at most 6, one per multiplier"},
      {"a fourth fortress band", "finales/Fortress",
       [](json& j) { auto& layers = j["components"][0]["fortressLayers"]; layers.push_back(layers[0]); },
       "finales/Fortress.json: components[0].fortressLayers: has 4 layers; a fortress has at most 3, one per multiplier"},
      {"a tower layer without its label", "finales/Tower",
       [](json& j) { j["components"][0]["layers"][2].erase("text"); },
       "finales/Tower.json: components[0].layers[2].text: is missing"},
      {"a corridor without targets", "finales/SwordFinale",
       [](json& j) { j["children"][3]["components"][0]["bonuses"] = json::array(); },
       "finales/SwordFinale.json: children[3].components[0].bonuses: is empty"},
      {"a corridor whose offsets cannot clear the axis", "finales/SwordFinale",
       [](json& j) {
         // Offsets from -1 to 1 lie at most 1 from the axis, short of the 1.5 it takes to clear
         // it.
         j["children"][3]["components"][0]["minDistance"] = -1;
         j["children"][3]["components"][0]["maxDistance"] = 1;
       },
       "finales/SwordFinale.json: children[3].components[0].maxDistance: no offset in [minDistance, maxDistance] "
       "clears the axis by 1.5"},
      {"a hint without pictures", "ui/EndGameUi",
       [](json& j) { j["children"][0]["children"][2]["components"][2]["sprites"] = json::array(); },
       "ui/EndGameUi.json: children[0].children[2].components[2].sprites: is empty"},
      {"a call to an object the stage lacks", "finales/SwordFinale",
       [](json& j) { j["children"][1]["components"][2]["rotateGun"]["calls"][0]["target"] = "Launcher"; },
       "finales/SwordFinale.json: children[1].components[2].rotateGun.calls[0].target: reference 'Launcher' names "
       "no object in the template"},
      {"a sword without layers", "finales/SwordFinale",
       [](json& j) { j["children"][1]["components"][2]["swordLayers"] = json::array(); },
       "finales/SwordFinale.json: children[1].components[2].swordLayers: is empty"},
  };
  Fresh();
  // Stops the test if the copy already has a fault, since a complaint found below could then have
  // another cause than the edit.
  ASSERT_EQ(Check(), "") << "the unbroken copy";
  for (const Breakage& c : cases) {
    SCOPED_TRACE(c.what);
    // A new copy for each case, so the breakages do not pile up.
    Fresh();
    Edit(c.file, c.change);
    // Looks for the text within the result: the folder comes before it, and one edit may bring
    // further messages.
    EXPECT_NE(Check().find(c.message), std::string::npos) << "wanted: " << c.message;
  }
}

}  // namespace
}  // namespace shardshot
