#pragma once
// The gun offer the win screen opens on odd levels: a gun drawn at random, lent for the next
// level for a rewarded advertisement. The advertisement button shows at once, "no thanks" only
// after two and a half seconds; a failed advertisement counts as a refusal. Either way the chests
// screen comes next.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "game/screens/OfferScreen.h"

namespace shardshot {

class Image;

class RewardedGunUc : public OfferScreen {
  SHARDSHOT_COMPONENT(RewardedGunUc)
 public:
  static constexpr int FirstOfferedGun = 5;     // the gun list index of the first sprite

  std::vector<std::string> gunSprites;  // one picture per offerable gun, in gun list order
  Ref<Image> gunImage;

  void Describe(Fields& f) override;
  void CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const override;
  /// Draws the gun and puts its picture up.
  void Awake() override;
  /// The drawn gun's sprite index; it lends gun FirstOfferedGun + this.
  int GunIndex() const { return _gunIndex; }

 protected:
  bool HasOffer() const override { return !gunSprites.empty(); }
  /// Lends the drawn gun for the next level.
  void Reward() override;

 private:
  int _gunIndex = 0;
};

}  // namespace shardshot
