#pragma once
// Turns the level's flow markers into screens: it opens the pre-game shop for the coming gun and
// equips a gun chosen before the level at once, a lose marker opens the lose screen, a hostage
// kill opens the hostage screen, and the end of the shop marker hides the pre-game shop. After a
// rewarded advertisement watched on either screen it clears the markers and emits the continue
// that lets the level resume.
#include <memory>

#include "engine/core/LifeToken.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/EcsComponents.h"

namespace shardshot {

class EmitterUc;
class World;
struct ShootData;

class EmitterSystem : public System {
 public:
  void Inject(Injector& in) override;
  /// Opens the shop marker and the shop, binds the start button and the lose screen's continue
  /// button.
  void Init() override;
  /// On the first run, equips a gun chosen before the level; then checks the lose, hostage and
  /// shop markers, in that order.
  void Run() override;
  std::string Name() const override { return "EmitterSystem"; }

  EmitterUc* _emitterUc = nullptr;
  Filter<LoseEvent> _loseFilter;
  Filter<HostageKillEvent> _hostageKillFilter;
  Filter<ShopEvent> _shopEvent;
  World* _world = nullptr;
  ShootData* _shootData = nullptr;  // the level's own copy: the shop rewrites gun ownership in it
  bool _gunChoiceSeen = false;
  bool _shopHide = false;
  bool _loseScreen = false;
  bool _hostageScreen = false;

 private:
  void LoseContinue();
  void HostageContinue();

  // Ends the advertisement handlers with the system (the ads service outlives the level).
  LifeToken _life;
};

}  // namespace shardshot
