// The level's finish: shown with the win screen, it reports the finish once (the level index + 1)
// and throws its confetti, however often the screen is shown or the finale asks again.
#include <gtest/gtest.h>

#include "game/screens/ConfettiActivateUc.h"
#include "tests/game/screens/ScreenRig.h"

using namespace shardshot;

namespace {

class Confetti : public ScreenRig {};

TEST_F(Confetti, TheFinishIsReportedOnceAndEveryPieceShows) {
  level->_levelIndex = 4;
  SceneObject& root = Node("Complete", *canvas);
  root.SetActive(false);
  auto& confetti = root.AddComponent<ConfettiActivateUc>();
  SceneObject& left = Node("Left", root);
  SceneObject& right = Node("Right", *canvas);  // a piece need not sit under the screen
  left.SetActive(false);
  right.SetActive(false);
  confetti.confettiObjects = {left.GetRef(), right.GetRef(), Ref<SceneObject>{}};
  EXPECT_FALSE(log.Contains("level finish"));

  root.SetActive(true);
  EXPECT_TRUE(left.ActiveSelf());
  EXPECT_TRUE(right.ActiveSelf());
  EXPECT_EQ(log.Count("SEND EVENT: Complete level finish 5"), 1);

  root.SetActive(false);
  root.SetActive(true);
  confetti.Activate();  // the finale's call
  EXPECT_EQ(log.Count("level finish"), 1) << "one finish per level";
}

}  // namespace
