#pragma once
// The gun offer the win screen opens on odd levels: a gun drawn at random, lent for the next
// level for a rewarded advertisement. The advertisement button shows at once, "no thanks" only
// after two and a half seconds; a failed advertisement counts as a refusal. Either way the chests
// screen comes next.
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class Image;

class RewardedGunUc : public Component {
  SHARDSHOT_COMPONENT(RewardedGunUc)
 public:
  static inline const int ShowKey = AnimController::StringToHash("Show");
  static constexpr float NoThanksDelay = 2.5f;  // real seconds before the refusal shows
  static constexpr int FirstOfferedGun = 5;     // the gun list index of the first sprite

  Ref<SceneObject> chestsScreen;
  Ref<Button> rewardedButton;
  Ref<Button> noThanks;
  std::vector<std::string> gunSprites;  // one picture per offerable gun, in gun list order
  Ref<Image> gunImage;

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  /// Draws the gun and puts its picture up.
  void Awake() override;
  /// Each showing: a rewarded level goes straight on; otherwise the advertisement button shows.
  void OnEnable() override;
  /// Binds the buttons and holds "no thanks" back for a while.
  void Start() override;

  /// Hides the offer and opens the chests screen (the next level without one).
  void LoadNextScreen();
  /// The drawn gun's sprite index; it lends gun FirstOfferedGun + this.
  int GunIndex() const { return _gunIndex; }

 private:
  void WatchAdvertisement();
  void Completed();

  Ref<AnimController> _noThanksAnimator;
  Ref<AnimController> _rewardedAnimator;
  int _gunIndex = 0;
  bool _answered = false;  // one answer per showing, whichever button gives it
};

}  // namespace shardshot
