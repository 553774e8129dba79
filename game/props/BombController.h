#pragma once
// The bomb reward panel of the HUD. A second of real time after an enemy drops a bomb the panel
// opens and pauses the game: "COLLECT X10" counts down to X2 over eight real seconds while an
// advertisement is ready (the refusal shows after two and a half), or only "CONTINUE" shows when
// none is. Watching the advertisement grants the count in force when it ends (the countdown runs
// on under it; one bomb if it fails); refusing or continuing grants one after an interstitial. The grant closes the panel, resumes the game and
// sends the dropped bombs flying into the HUD counter. Drops that come while the panel is up
// open it again, one after another.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/level/GameEvents.h"

namespace shardshot {

class Button;
class Routine;
class Text;

namespace Bomb {

class BombController : public Component {
  SHARDSHOT_COMPONENT(BombController)
 public:
  static constexpr float ShowDelay = 1;        // real seconds from the drop to the panel
  static constexpr float NoThanksDelay = 2.5f; // real seconds before the refusal shows
  static constexpr int MostBombs = 10;         // the offer's first count
  static constexpr int FewestBombs = 2;        // its last

  Ref<SceneObject> rewardPanel;
  Ref<Button> noThanksButton;
  Ref<Button> collectButton;
  Ref<Text> collectText;
  Ref<Text> noThanksText;

  void Describe(Fields& f) override;
  /// Listens for dropped bombs.
  void Start() override;

  /// A bomb was dropped: the panel opens a second of real time later.
  void SpawnBomb(const BombEvents::SpawnBombEvent&);
  /// Opens the panel and pauses the game.
  void ShowReward();
  /// Bombs the advertisement would grant now.
  int BombCount() const { return _bombCount; }

 private:
  Routine CollectTimer();
  void Decline();
  void Collect();
  void Grant(int bombs);

  int _bombCount = MostBombs;
  bool _answered = false;  // one answer per showing, whichever button gives it
  int _waiting = 0;        // drops whose panel comes after the one up now
};

}  // namespace Bomb
}  // namespace shardshot
