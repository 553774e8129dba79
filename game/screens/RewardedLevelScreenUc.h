#pragma once
// The bonus-level offer the win screen opens on even levels: the next bonus level, with its
// picture and background, played next for a rewarded advertisement. The advertisement button
// shows at once, "no thanks" only after two and a half seconds; a failed advertisement counts as
// a refusal. Either way the chests screen comes next.
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class Button;
class Image;

class RewardedLevelScreenUc : public Component {
  SHARDSHOT_COMPONENT(RewardedLevelScreenUc)
 public:
  static inline const int ShowKey = AnimController::StringToHash("Show");
  static constexpr float NoThanksDelay = 2.5f;  // real seconds before the refusal shows

  Ref<SceneObject> chestsScreen;
  Ref<Button> rewardedButton;
  Ref<Button> noThanks;
  Ref<Image> arcadeImage;                     // the picture of the bonus level
  std::vector<std::string> rewardedSprites;   // one per bonus level, in bonus order
  std::vector<std::string> backgroundSprites; // one per bonus level, in bonus order
  Ref<Image> backgroundImage;

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  /// Puts up the pictures of the bonus level that comes next.
  void Awake() override;
  /// Each showing: a rewarded level goes straight on; otherwise the advertisement button shows.
  void OnEnable() override;
  /// Binds the buttons and holds "no thanks" back for a while.
  void Start() override;

  /// Hides the offer and opens the chests screen (the next level without one).
  void LoadNextScreen();
  /// Which bonus level the pictures show (0 to 2).
  int ShownLevel() const { return _shown; }

 private:
  void WatchAdvertisement();
  void Completed();

  Ref<AnimController> _rewardedAnimator;
  Ref<AnimController> _noThanksAnimator;
  int _shown = 0;
  bool _answered = false;  // one answer per showing, whichever button gives it
};

}  // namespace shardshot
