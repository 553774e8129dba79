#pragma once
// The win screen (on the HUD's completeParent): the progress towards the next gun, then a coin
// multiplier counting down from X10 to X2 that pays after a rewarded advertisement, and a plain
// collect (no thanks) that pays the amount once. Both lead on to the bonus-level or gun offer, the
// chests screen or the next level.
#include <string>

#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class Image;
class RectTransform;
class Text;

class WinScreenUc : public Component {
  SHARDSHOT_COMPONENT(WinScreenUc)
 public:
  static inline const int ShowKey = AnimController::StringToHash("Show");
  static inline const int FreezeKey = AnimController::StringToHash("Freeze");
  static inline const int HideKey = AnimController::StringToHash("Hide");
  static constexpr int StartMultiplier = 10;
  static constexpr float GunProgressDelay = 2.0f;  // seconds the gun picture has before the offer
  static constexpr const char* UnlockedHeader = "NEW WEAPON UNLOCKED";

  Ref<Button> noThanksButton;
  Ref<Button> collectButton;
  Ref<Text> collectText;            // "COLLECT X{0}" while counting down, "COLLECT" after
  Ref<Text> addMoneyText;           // the plain collect amount, e.g. 100$
  Ref<SceneObject> rewardedLevelScreen;
  Ref<SceneObject> rewardedGunScreen;
  Ref<RectTransform> values;        // the multiplier display beside the collect button
  Ref<SceneObject> gunObject;       // the gun progress picture
  Ref<Image> whiteImage;
  Ref<Image> blackImage;
  Ref<Image> colorImage;            // filled as far as the progress goes
  Ref<Text> headerText;
  Ref<Image> shine;
  Ref<SceneObject> chestsScreen;

  void Describe(Fields& f) override;
  void Awake() override;
  /// Each showing: works out the amount, shows the gun progress and starts the collect offer.
  void OnEnable() override;
  void Update() override;

  /// The equipped gun, whose earnings decide the amount; set by the level-complete sequence.
  void SetGunName(const std::string& gunName);
  /// Hides the win screen and shows the bonus-level offer.
  void RewardedLevel();
  /// Hides the win screen and shows the gun offer.
  void RewardedGun();
  /// Pays the plain amount and moves on (offer or chests screen).
  void CollectXOne();

  /// The plain collect amount of this showing.
  int AddMoney() const { return _addMoney; }
  /// The multiplier the collect button pays right now (0 when the offer is over).
  int Multiplier() const { return _multiplier; }

 private:
  Routine CollectTimer(float delay);
  void CollectMultiplied(int multiplier);
  void NoThanks();
  void ShowNoThanks();
  void OfferEnded();
  void LoadNextLevel();

  int _addMoney = 0;
  int _multiplier = 0;
  float _fillTarget = 0;
  bool _filling = false;
  Ref<AnimController> _noThanksAnimator;
  Ref<AnimController> _collectAnimator;
  std::string _gunName;
};

}  // namespace shardshot
