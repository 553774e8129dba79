#pragma once
// The unlock progress of the guns won by playing. Saved progress "GunPopup" holds P: its integer
// part counts the popup guns completed, its fraction is the progress of the next. Entry k of
// gunPopupSprites fills towards owning gun index k + 1. The list is authored in the level scene,
// so the manager lives with that scene; the progress itself is all in saved progress.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "game/base/Singleton.h"
#include "game/base/StoredKeys.h"

namespace shardshot {

class GunPopupManager : public SingletonDestroy<GunPopupManager> {
  SHARDSHOT_COMPONENT(GunPopupManager)
 public:
  /// Saved-progress float holding the unlock progress.
  static constexpr std::string_view GunPopupKey = StoredKeys::GunPopup;
  /// A fill above this completes its gun: the win screen announces it, and the progress stores
  /// the whole entry, so the announced gun is owned even when the fills add up a hair short.
  static constexpr float CompleteFill = 0.99f;

  /// One unlockable gun's progress picture and the progress a won level adds.
  struct GunPopupStruct {
    std::string name;
    std::string whiteSprite;  // sprite names of the picture's three layers
    std::string blackSprite;
    std::string colorSprite;
    float fillAmount = 0;     // progress per won level, 0 to 1

    void Describe(Fields& f);
  };

  std::vector<GunPopupStruct> gunPopupSprites;  // in unlock order

  void Describe(Fields& f) override;
  /// Whether the progress owns gun `index`: trunc(P) ≥ index.
  bool HasGun(int index) const;
  /// Adds a won level's progress to the current entry and saves it; gives the entry's sprites
  /// and the fill before and after (1 once above CompleteFill). False (outputs empty) when every
  /// popup gun is complete.
  bool GetGunPopupInfo(std::string& white, std::string& black, std::string& color, float& startFill,
                       float& endFill);
};

}  // namespace shardshot
