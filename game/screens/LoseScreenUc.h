#pragma once
// The lose screen (on the HUD's loseParent): "YOU WILL DIE IN 3 SECONDS" counts down while the
// continue button offers a rewarded advertisement; after it, or at once without an
// advertisement, only the replay is left. The flow system binds the continue button to the
// advertisement and hides the screen when it completes.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class Text;

class LoseScreenUc : public Component {
  SHARDSHOT_COMPONENT(LoseScreenUc)
 public:
  static constexpr int CountdownSeconds = 3;

  Ref<Text> dieText;           // "YOU WILL DIE IN {0} SECONDS"
  Ref<Button> surviveButton;   // continue for an advertisement (also EmitterUc::surviveButton)
  Ref<Button> replayButton;

  void Describe(Fields& f) override;
  /// Binds continue (ends the countdown) and replay (reloads the level) once.
  void Awake() override;
  /// Each showing starts the countdown again.
  void OnEnable() override;

 private:
  Routine DieText();
  void ShowReplayOnly();
};

}  // namespace shardshot
