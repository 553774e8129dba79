#pragma once
// The hub of a level's HUD canvas (tag "EmitterUi"). It holds every screen root, the start,
// replay and next buttons, the money, key and bomb counters, the upgrade buttons of the pre-game
// shop and the tutorial hint, and it runs the level-complete sequence, the lose and hostage
// screens, the shop hiding at the start, the tutorial hint, the upgrade purchases and the bomb
// throw from the HUD.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "game/economy/UpgradeManager.h"

namespace shardshot {

class Button;
class Image;
class PointerDownRelay;
class RectTransform;
class RewardedEnemyScreenUc;
class SceneObject;
class Text;
struct ShootData;

class EmitterUc : public Component {
  SHARDSHOT_COMPONENT(EmitterUc)
 public:
  /// Name of the routine that brings the tutorial hint back after the finger lifts.
  static constexpr const char* TutorialRoutine = "TutorialTimer";
  /// Level starts that show the tutorial hint: it shows while "Tutorial" is below this.
  static constexpr int TutorialLevels = 4;
  /// The base level reward before the earnings and finale multipliers.
  static constexpr float BaseReward = 50.0f;

  /// One upgrade track's button in the pre-game shop.
  struct UpgradeButton {
    Ref<Button> button;
    Ref<Text> costText;       // price; empty when maxed or offered for an advertisement
    Ref<Image> adsIcon;       // marks an upgrade offered for a rewarded advertisement
    Ref<Text> levelText;      // "LEVEL {0}" or "LEVEL MAX"
    Ref<SceneObject> upgradeIcon;  // the arrow; its image follows the button's state
    UpgradeManager::UpgradeType upgradeType = UpgradeManager::UpgradeType::Damage;

    void Describe(Fields& f);
  };

  Ref<RectTransform> canvas;
  Ref<SceneObject> rewardedEnemyScreen;
  Ref<RewardedEnemyScreenUc> rewardedEnemyScreenUc;
  Event<> gunSpawned;        // a gun request that does not start the level was handled
  Event<> spawnGun;          // spawn the selected gun now
  Event<> spawnGunAndStart;  // spawn the gun and start the level at once
  Ref<SceneObject> completeParent;  // the win screen root, carrying WinScreenUc
  Ref<Text> addMoneyText;
  Ref<SceneObject> loseParent;
  Ref<Button> surviveButton;  // the lose screen's continue button
  Ref<Button> nextSceneButton;
  Ref<Button> replayButton;
  Ref<Button> startButton;
  Ref<SceneObject> barParent;
  Ref<Text> currentLevelText;
  Ref<Text> nextLevelText;
  Ref<SceneObject> progressBar;  // the finale's power bar
  Ref<SceneObject> mortarHand;
  Ref<SceneObject> shopInterface;
  std::vector<UpgradeButton> upgradeButtons;
  Ref<Text> moneyText;
  Ref<Text> keyText;
  Ref<Transform> playerCamera;
  TemplateRef bombExplosionTemplate;  // the thrown bomb; its root has a rigid body
  Ref<Button> bombButton;
  Ref<SceneObject> bomb;  // the bomb HUD group
  Ref<Text> bombText;
  Ref<Image> bombImage;
  std::string bombColor;  // sprite names of the bomb icon's looks
  std::string bombGray;
  Ref<SceneObject> achievementPanel;
  Ref<SceneObject> bombPanel;
  Ref<SceneObject> replayPanel;
  Ref<PointerDownRelay> touchZoneTrigger;  // presses on no other element land here
  Ref<SceneObject> tutorialPanel;
  Ref<SceneObject> summonPanel;
  Ref<SceneObject> hostagePanel;
  Ref<Button> hostageContinueButton;
  bool _completeScreen = false;
  std::string _gunName;
  bool _hasTutorial = false;
  int _upgradeCount = 0;

  void Describe(Fields& f) override;
  /// Wires the counters, buttons and bus events once before the first frame.
  void Start() override;
  /// Hides the tutorial hint on a touch-down and brings it back after a touch-up.
  void Update() override;

  /// The equipped gun's name, the key of its upgrades.
  void SetGunName(const std::string& gunName) { _gunName = gunName; }
  /// Readies the pre-game shop before any gun is in hand: mends upgrades saved under no gun
  /// name, keys the upgrade buttons by the gun the coming spawn equips and redraws them.
  void OpenShop(ShootData& shootData);
  /// The level's gun list the shop opened with (null before), whose ownership the gun carousel
  /// refreshes.
  ShootData* ShopData() const { return _shopData; }
  /// Binds the 2D start button: a press removes it.
  void StartScene();
  /// Hides the pre-game shop, counts a tutorial level start and shows the bomb group.
  void HideShopInterface();
  /// Opens the lose screen and reports the failed level.
  void SetLoseScreen();
  /// Opens the hostage screen.
  void ShowHostageScreen();
  /// Starts the level-complete sequence; only the first call of a level does anything.
  void ActivateCompleteScreen();
  /// Pays the level reward, reports the win, advances the level and opens the win screen.
  void ShowCompleteScreen();
  /// Shows the tutorial hint in the first level starts; `increment` counts this start.
  void ShowTutorial(bool increment);
  /// Hides the tutorial hint for the rest of the level.
  void HideTutorial();
  /// Shows the bomb group and its count.
  /// Whether a screen or a reward panel covers the level now (the pre-game shop included):
  /// play is not running uncovered.
  bool ScreenShown() const;
  void ShowBomb();
  /// Hides the bomb group and the tutorial hint.
  void HideBomb();
  /// Writes the bomb count; the bomb button shows only while bombs are left.
  void RefreshBombCount();
  /// Shows or hides the finale's power bar and pointing hand.
  void EndGameUi(bool active);
  /// Writes the money balance.
  void RefreshMoney();
  /// Writes the key count.
  void RefreshKey();
  /// Redraws every upgrade button in money or advertisement mode; `block` disables the
  /// money-mode ones.
  void RefreshUpgradeButtons(bool block);
  /// Reloads the level scene to play the level again.
  void ReplayScene();
  /// Reloads the level scene to play the next level.
  void LoadNextScene();
  /// Starts the routine that shows the hint again once no panel covers the screen.
  void TutorialTimer();
  /// Throws a bomb from the player's camera when one is left.
  void ThrowBomb();

 private:
  void BuyWithMoney(UpgradeManager::UpgradeType type);
  void BuyWithAd(UpgradeManager::UpgradeType type);
  Routine TutorialTimerRoutine();
  bool AnyPanelShown() const;

  ShootData* _shopData = nullptr;  // owned by the level's start-up, which outlives the HUD's frames
};

}  // namespace shardshot
