#pragma once
// The chests screen, shown after a won level to a player who holds 3 keys or more (with fewer it
// closes at once and the next level loads). Each chest opened takes a key and pays money. After
// three chests a rewarded advertisement buys another series of three, at most twice; the third
// series draws from the bonus table, which pays the main award of 1000 once on the screen, on
// the third chest at the latest. After the third series, with no advertisement ready, or when
// the player declines or the advertisement fails, the screen moves on to the next level.
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class Image;

class ChestsScreenUc : public Component {
  SHARDSHOT_COMPONENT(ChestsScreenUc)
 public:
  static inline const int HideKey = AnimController::StringToHash("Hide");
  static inline const int ShowKey = AnimController::StringToHash("Show");
  static constexpr int ChestsPerSeries = 3;
  static constexpr int RewardedSeries = 2;   // series an advertisement can buy
  static constexpr int MainAward = 1000;
  static constexpr int KeysNeeded = 3;       // fewer keys held: the screen moves straight on
  static constexpr float NextLevelDelay = 2; // seconds after the last series before moving on
  static constexpr float HideSeconds = 0.2f; // the length of the UI's "Hide" animation

  std::vector<Ref<Button>> buttons;   // every chest of the screen, three per series
  Ref<Button> rewardedButton;         // more keys for an advertisement
  Ref<Button> noThanks;               // refuse and go on
  Ref<AnimController> buttonsAnimator;  // shows and hides the offer
  Ref<AnimController> tipAnimator;      // shows and hides the pick-a-chest tip
  std::vector<Ref<Image>> keys;       // the three key slots
  std::string goldKey;                // sprite of a key slot still to spend
  std::string greyKey;                // sprite of a spent key slot

  void Describe(Fields& f) override;
  /// Each showing: the tip, and straight on to the next level with 2 keys or fewer.
  void OnEnable() override;

  /// A chest was opened: takes a key, counts the chest, closes the series after its third
  /// chest (offer, or the move on) and returns the prize it pays.
  int GetChestContent();
  /// The prize of the usual table: 25 (half the draws), 50 or 100.
  int UsualChance();
  /// The prize of the bonus table for the series' `tryCount`-th chest (0 to 2); once the main
  /// award is paid, the usual table. Another try count throws std::out_of_range("Error!").
  int BonusChance(int tryCount);
  /// The usual table's prize for a draw `r` from 0 to 99.
  static int UsualPrize(int r);
  /// The bonus table's prize for the `tryCount`-th chest and a draw `r` from 0 to 99.
  static int BonusPrize(int tryCount, int r);
  /// Leaves the screen for the next level: the level's key is offered again from now on.
  static void LoadNextLevel();

  /// Chests opened in the current series (0 to 3).
  int OpenCount() const { return _openCount; }
  /// Series bought with advertisements (0 to 2).
  int RewardedCount() const { return _rewardedCount; }
  /// Whether the 1000 prize was paid on this screen.
  bool MainAwardPaid() const { return _mainAward; }

 private:
  int Draw();
  void RemoveKey();
  void SetChestsInteractable(bool interactable);
  void OpenOffer();
  void BuySeries();
  void SeriesBought();
  void SeriesFailed();
  void SetShown(const Ref<AnimController>& animator, const char* hideRoutine, bool shown);
  Routine HideLater(Ref<AnimController> animator);
  Routine TimerStartNextLevel();

  int _openCount = 0;
  int _rewardedCount = 0;
  bool _mainAward = false;
};

}  // namespace shardshot
