#pragma once
// The bonus-level offer the win screen opens on even levels: the next bonus level, with its
// picture and background, played next for a rewarded advertisement. The advertisement button
// shows at once, "no thanks" only after two and a half seconds; a failed advertisement counts as
// a refusal. Either way the chests screen comes next.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "game/screens/OfferScreen.h"

namespace shardshot {

class Image;

class RewardedLevelScreenUc : public OfferScreen {
  SHARDSHOT_COMPONENT(RewardedLevelScreenUc)
 public:
  Ref<Image> arcadeImage;                     // the picture of the bonus level
  std::vector<std::string> rewardedSprites;   // one per bonus level, in bonus order
  std::vector<std::string> backgroundSprites; // one per bonus level, in bonus order
  Ref<Image> backgroundImage;

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  /// Puts up the pictures of the bonus level that comes next.
  void Awake() override;
  /// Which bonus level the pictures show (0 to 2).
  int ShownLevel() const { return _shown; }

 protected:
  /// Shows the bonus level's picture.
  void ShowOffer() override;
  /// Makes the next scene load play the bonus level.
  void Reward() override;

 private:
  int _shown = 0;
};

}  // namespace shardshot
