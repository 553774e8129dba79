// A finale's stage begins once and completes once, however often it is asked, and its own
// objects can end it through the "Complete" operation.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/finales/FinaleStage.h"

namespace shardshot {
namespace {

TEST(FinaleStage, BeginsAndCompletesOnceAndAnObjectOfTheStageCanEndIt) {
  Engine engine;
  SceneObject& root = engine.CreateObject("Stage");
  auto& stage = root.AddComponent<EndGame::FinaleStage>();
  engine.Step();
  int started = 0, completed = 0;
  stage.startEvent.listeners.AddListener([&] { ++started; });
  stage.completeEvent.AddListener([&] { ++completed; });
  stage.Begin();
  stage.Begin();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(root.SendMessage("Complete"), 1);
  stage.Complete();
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(stage.Begun() && stage.Completed());
}

}  // namespace
}  // namespace shardshot
