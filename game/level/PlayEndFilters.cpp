/*
 * Reports which endings are pending by testing whether each event filter holds an entity.
 */
#include "game/level/PlayEndFilters.h"

#include "engine/ecs/Injector.h"

namespace shardshot {

void PlayEndFilters::Inject(Injector& in) {
  in(_loseFilter);
  in(_hostageKillFilter);
  in(_winFilter);
  in(_shopFilter);
  in(_bonusFilter);
  in(_endGameFilter);
}

PlayEnds PlayEndFilters::Now() const {
  // The values are positional, so their order must match PlayEnds.
  return PlayEnds{!_loseFilter.IsEmpty(), !_hostageKillFilter.IsEmpty(), !_winFilter.IsEmpty(),
                  !_shopFilter.IsEmpty(), !_bonusFilter.IsEmpty(),       !_endGameFilter.IsEmpty()};
}

void PlayEndFilters::CloseShop() {
  World& world = _shopFilter.GetWorld();
  // Deletes the whole entity, including any other components on it.
  for (Entity e : _shopFilter) world.DelEntity(e);
}

}  // namespace shardshot
