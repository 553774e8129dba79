// The bot and the level's props, played by the executable: the second level's task asks for its
// red box, and the bot reads the HUD's task label and shoots it; with no box tasks authored (the
// drawn tasks never ask for a box) it leaves the task boxes alone. Chains over enemies are cut in
// the first level either way.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/autoplay/GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using shardshot::rig::GameProcess;

namespace {

// A copy of the game's content with no authored tasks.
fs::path ContentWithoutAuthoredTasks() {
  const fs::path content = GameProcess::DirOf("props-content");
  fs::remove_all(content);
  fs::copy(fs::path(SHARDSHOT_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
  std::ofstream(content / "data" / "Achievements.json") << R"({ "achievements": [] })";
  return content;
}

TEST(PropsRun, TheBotShootsTheBoxTheTaskLabelNamesAndCutsChainsOverEnemies) {
  struct Run {
    const char* name;
    bool authoredTasks;  // the shipped tasks, or none
    std::unique_ptr<GameProcess> process;
  };
  Run runs[] = {{"props-red-task", true, nullptr}, {"props-no-task", false, nullptr}};
  for (Run& run : runs) {
    std::vector<std::string> args{"--autoplay", "--levels", "2", "--seed", "1"};
    if (!run.authoredTasks) {
      args.push_back("--content");
      args.push_back(ContentWithoutAuthoredTasks().string());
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
  EXPECT_EQ(plain["props"]["boxAims"], 0) << "no box task, no aim at a task box";
  EXPECT_GE(plain["props"]["chainAims"].get<int>(), 1);
  EXPECT_GE(plain["props"]["chainsCut"].get<int>(), 1) << "a chain over the first level's enemies";
}

}  // namespace
