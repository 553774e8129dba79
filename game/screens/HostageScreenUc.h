#pragma once
// The hostage screen (on the HUD's hostagePanel), opened when the player shoots a hostage: a
// continue for a rewarded advertisement while a timer counts down, a no-thanks that appears after
// two and a half seconds, then only the replay. The timer is not reset within a level, so a second
// hostage kill after a continue gets only the seconds that were left.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class Text;

class HostageScreenUc : public Component {
  SHARDSHOT_COMPONENT(HostageScreenUc)
 public:
  static constexpr int StartSeconds = 5;
  static constexpr float NoThanksDelay = 2.5f;  // real seconds

  Ref<Text> timerText;
  Ref<Button> noThanksButton;
  Ref<Button> continueButton;
  Ref<Button> replayButton;
  int _seconds = StartSeconds;  // left of the offer; carried over to the next showing

  void Describe(Fields& f) override;
  /// Each showing: binds the buttons and starts the offer, or offers only the replay without an
  /// advertisement.
  void OnEnable() override;

 private:
  Routine HostageTimer();
  void ShowReplayOnly();
  void Continue();
  static void ReloadLevel();
};

}  // namespace shardshot
