#pragma once
// The settings panel of the level's HUD: sound on/off, vibration on/off, the "Rate" button and
// the game's version. It opens from the small gear button while the pre-game screen is up and
// from the small pause button during play. Opened from play it pauses the game as the reward
// panels do, over the bus (the systems freeze and the time scale is held at 0), and closing it
// continues. The pause button shows only while play runs with no screen or panel over it. The
// HUD also asks once per install for a store review, at the pre-game screen after the player's
// `reviewAfterWins`-th won level; a review dialogue that comes up in play pauses the game the
// same way until it is answered.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace shardshot {

class Button;
class EmitterUc;
class Text;

class SettingsPanelUc : public Component {
  SHARDSHOT_COMPONENT(SettingsPanelUc)
 public:
  Ref<SceneObject> panel;        // the panel, full screen, hidden until opened
  Ref<Button> gearButton;        // opens the panel from the pre-game screen
  Ref<Button> pauseButton;       // opens the panel from play, pausing the game
  Ref<Button> closeButton;
  Ref<Button> soundButton;
  Ref<Text> soundText;
  Ref<Button> vibrationButton;
  Ref<Text> vibrationText;
  Ref<Button> rateButton;
  Ref<Text> versionText;
  int reviewAfterWins = 3;       // won levels before the game asks for a review; 0 never asks

  void Describe(Fields& fields) override;
  /// Wires the buttons and shows the stored switches; asks for the review when it is due.
  void Start() override;
  /// Shows the gear before play and the pause button in play.
  void Update() override;
  /// A scene load with the game paused leaves time running for the next scene.
  void OnDestroy() override;

  /// Opens the panel; `pauseGame` pauses the level until it closes.
  void Open(bool pauseGame);
  /// Closes the panel, continuing the game it paused.
  void Close();
  /// Whether the panel is open.
  bool IsOpen() const;
  /// Whether this panel holds the game paused (open from play, or a review dialogue in play).
  bool HoldsPause() const { return _paused || _reviewPaused; }

  /// "SOUND ON" / "SOUND OFF" and the vibration's alike.
  static const char* SoundCaption(bool on) { return on ? "SOUND ON" : "SOUND OFF"; }
  static const char* VibrationCaption(bool on) { return on ? "VIBRATION ON" : "VIBRATION OFF"; }

 private:
  void ToggleSound();
  void ToggleVibration();
  void Refresh();
  void AskForReviewOnce();
  void PauseGame(bool& holder);
  void ContinueGame(bool& holder);
  void HoldPauseForReview();
  void AskForReview();
  bool PreGame() const;
  bool PlayUncovered() const;

  Ref<EmitterUc> _hub;
  bool _paused = false;        // opened from play
  bool _reviewPaused = false;  // a review dialogue is on its way or on screen in play
  bool _watchReview = false;   // this panel asked for a review that is not over yet
};

}  // namespace shardshot
