#pragma once
// One tile of the pre-game gun carousel: the gun's picture, a lock over a gun not owned, and the
// tile controller's "Big" and "Small" looks for the centred tile and the others.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace shardshot {

class AnimController;
class Image;

class GunBlockUc : public Component {
  SHARDSHOT_COMPONENT(GunBlockUc)
 public:
  /// Trigger ids of "Big" and "Small" on the tile's controller.
  static const int BigKey;
  static const int SmallKey;

  Ref<Image> gunImage;
  Ref<Image> gunLock;

  void Describe(Fields& f) override;
  /// Grows the tile; the trigger fires only when the tile was small.
  void SetBig();
  /// Shrinks the tile; the trigger fires only when the tile was big.
  void SetSmall();
  bool IsBig() const { return _big; }

 private:
  void SetLook(bool big, int trigger);

  Ref<AnimController> _animator;
  bool _big = false;
};

}  // namespace shardshot
