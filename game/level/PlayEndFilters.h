#pragma once
// The six markers that stop play: the level lost, a hostage shot, the level won, the shop open,
// the golden offer up and the finale begun. Each of the rig's systems holds one set, binds it at
// injection and asks it once a frame which markers are in the world; what a marker does to the
// system is the system's own business (the gun keeps firing while the shop is open, the rig walks
// on through a win or the golden offer, the finale glides the rig instead of holding it).
#include "engine/ecs/Filter.h"
#include "game/level/EcsComponents.h"

namespace shardshot {

class Injector;

/// The end-of-play markers present when the set was asked.
struct PlayEnds {
  bool lose = false;
  bool hostageKill = false;
  bool win = false;
  bool shop = false;
  bool bonus = false;
  bool endGame = false;

  /// Any marker at all: play has stopped.
  bool Any() const { return lose || hostageKill || win || shop || bonus || endGame; }
};

class PlayEndFilters {
 public:
  /// Binds the six filters to the system's world.
  void Inject(Injector& in);
  /// The markers present now.
  PlayEnds Now() const;
  /// Deletes the shop's markers, so play goes on.
  void CloseShop();

 private:
  Filter<LoseEvent> _loseFilter;
  Filter<HostageKillEvent> _hostageKillFilter;
  Filter<WinEvent> _winFilter;
  Filter<ShopEvent> _shopFilter;
  Filter<BonusEvent> _bonusFilter;
  Filter<EndGameEvent> _endGameFilter;
};

}  // namespace shardshot
