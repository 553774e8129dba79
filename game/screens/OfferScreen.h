#pragma once
// What the win screen's two rewarded offers (a lent gun, a bonus level) share: the advertisement
// button shows at once and "no thanks" only after two and a half seconds of real time; one answer
// per showing; a completed advertisement gives the offer's reward, a failed one counts as a
// refusal; either way the chests screen comes next (the next level without one).
#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"

namespace shardshot {

class Button;

class OfferScreen : public Component {
 public:
  static inline const int ShowKey = AnimController::StringToHash("Show");
  static constexpr float NoThanksDelay = 2.5f;  // real seconds before the refusal shows

  Ref<SceneObject> chestsScreen;
  Ref<Button> rewardedButton;
  Ref<Button> noThanks;

  /// Takes the two buttons' controllers.
  void Awake() override;
  /// Each showing: a rewarded level goes straight on; otherwise the advertisement button shows.
  void OnEnable() override;
  /// Binds the buttons and holds "no thanks" back for a while.
  void Start() override;

  /// Hides the offer and opens the chests screen (the next level without one).
  void LoadNextScreen();

 protected:
  /// Whether there is anything to offer (else the showing goes straight on).
  virtual bool HasOffer() const { return true; }
  /// What the showing puts up beside the buttons.
  virtual void ShowOffer() {}
  /// The reward of a completed advertisement.
  virtual void Reward() = 0;

 private:
  void WatchAdvertisement();
  void Completed();
  void ShowButton(const Ref<Button>& button, const Ref<AnimController>& animator);

  Ref<AnimController> _rewardedAnimator;
  Ref<AnimController> _noThanksAnimator;
  bool _answered = false;  // one answer per showing, whichever button gives it
};

}  // namespace shardshot
