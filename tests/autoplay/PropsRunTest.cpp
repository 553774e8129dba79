// The bot and the level's props, played by the executable: with the HUD's task label asking for
// the red box, the bot shoots the red box of the second level; without a label it leaves the
// task boxes alone. Chains over enemies are cut in the first level either way.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/autoplay/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using shardshot::rig::GameProcess;

namespace {

// A copy of the game's content whose HUD carries a task label reading `task`.
fs::path ContentWithTask(const std::string& task) {
  const fs::path content = GameProcess::DirOf("props-content");
  fs::remove_all(content);
  fs::copy(fs::path(SHARDSHOT_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  const fs::path hud = content / "ui" / "Hud.json";
  std::stringstream text;
  text << std::ifstream(hud).rdbuf();
  std::string json = text.str();
  const std::string anchor = "\"children\": [";
  const size_t at = json.find(anchor);
  EXPECT_NE(at, std::string::npos) << "the HUD template has no children list";
  json.insert(at + anchor.size(),
              R"( { "name": "Achievement", "layer": 5, "components": [ { "type": "RectTransform" } ],
      "children": [ { "name": "Task", "layer": 5, "components": [ { "type": "RectTransform" },
        { "type": "Text", "text": ")" + task + R"(", "fontSize": 40 } ] } ] },)");
  std::ofstream(hud) << json;
  return content;
}

TEST(PropsRun, TheBotShootsTheBoxTheTaskLabelNamesAndCutsChainsOverEnemies) {
  struct Run {
    const char* name;
    const char* task;  // empty: the game's own HUD
    std::unique_ptr<GameProcess> process;
  };
  Run runs[] = {{"props-red-task", "Shoot the red box", nullptr}, {"props-no-task", "", nullptr}};
  for (Run& run : runs) {
    std::vector<std::string> args{"--autoplay", "--levels", "2", "--seed", "1"};
    if (*run.task) {
      args.push_back("--content");
      args.push_back(ContentWithTask(run.task).string());
    }
    run.process = std::make_unique<GameProcess>(run.name, args);
  }
  for (Run& run : runs) run.process->Start();
  for (Run& run : runs) ASSERT_EQ(run.process->Wait(), 0) << run.process->Stderr();

  const json task = runs[0].process->Report();
  EXPECT_EQ(task["levelsWon"], 2);
  EXPECT_GE(task["props"]["boxAims"].get<int>(), 1);
  EXPECT_GE(task["props"]["colouredBoxesShot"].get<int>(), 1) << "the red box broke";
  EXPECT_GE(task["props"]["chainsCut"].get<int>(), 1);

  const json plain = runs[1].process->Report();
  EXPECT_EQ(plain["levelsWon"], 2);
  EXPECT_EQ(plain["props"]["boxAims"], 0) << "no label, no task";
  EXPECT_GE(plain["props"]["chainAims"].get<int>(), 1);
  EXPECT_GE(plain["props"]["chainsCut"].get<int>(), 1) << "a chain over the first level's enemies";
}

}  // namespace
