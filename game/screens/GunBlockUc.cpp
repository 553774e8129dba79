#include "game/screens/GunBlockUc.h"

#include "engine/anim/AnimController.h"
#include "engine/ui/Image.h"

namespace shardshot {

const int GunBlockUc::BigKey = AnimController::StringToHash("Big");
const int GunBlockUc::SmallKey = AnimController::StringToHash("Small");

void GunBlockUc::Describe(Fields& f) {
  f("gunImage", gunImage);
  f("gunLock", gunLock);
}

void GunBlockUc::SetBig() { SetLook(true, BigKey); }

void GunBlockUc::SetSmall() { SetLook(false, SmallKey); }

void GunBlockUc::SetLook(bool big, int trigger) {
  if (_big == big) return;
  // Tiles are made and sized in the same frame, before their own start.
  if (!_animator) _animator = MakeRef(GetComponent<AnimController>());
  if (AnimController* animator = _animator.Get()) animator->SetTrigger(trigger);
  _big = big;
}

}  // namespace shardshot
