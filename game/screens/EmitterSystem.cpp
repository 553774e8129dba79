#include "game/screens/EmitterSystem.h"

#include <vector>

#include "engine/ecs/Injector.h"
#include "engine/ecs/World.h"
#include "engine/ui/Button.h"
#include "game/level/ShootData.h"
#include "game/screens/EmitterUc.h"
#include "game/economy/GunManager.h"
#include "game/services/AdsManager.h"

namespace shardshot {

namespace {
// Collects first, then destroys: the markers leave the filter as they go.
template <typename T>
void DestroyAll(Filter<T>& filter, World& world) {
  std::vector<Entity> marked;
  for (Entity e : filter) marked.push_back(e);
  for (Entity e : marked) world.DelEntity(e);
}
}  // namespace

void EmitterSystem::Inject(Injector& in) {
  in(_emitterUc);
  in(_loseFilter);
  in(_hostageKillFilter);
  in(_shopEvent);
  in(_world);
  in(_shootData);
}

void EmitterSystem::Init() {
  _world->NewEntityWith(ShopEvent{});  // the pre-game shop is open while this marker lives
  if (_shootData) _emitterUc->OpenShop(*_shootData);
  _emitterUc->StartScene();
  if (_emitterUc->surviveButton)
    _emitterUc->surviveButton->onClick.AddListener(_emitterUc->Life(), [] { AdsManager::Instance().ShowRewardedAd(); });
}

void EmitterSystem::Run() {
  if (!_gunChoiceSeen) {
    // The start button is touched only with the starter gun; any other gun chosen before the
    // level is equipped at once, and play starts when the button is shot with it. This waits
    // for the first run so the button, placed at init, already listens for the spawn.
    _gunChoiceSeen = true;
    if (GunManager::GetGunIndex() != 0) _emitterUc->spawnGun.Invoke();
  }
  if (!_loseScreen && !_loseFilter.IsEmpty()) {
    _loseScreen = true;
    _emitterUc->SetLoseScreen();
    AdsManager& ads = AdsManager::Instance();
    ads.rewardedCompletedEvent.RemoveAllListeners();
    ads.rewardedCompletedEvent.AddListener(_life.Watch(), [this] { LoseContinue(); });
  }
  if (!_hostageScreen && !_hostageKillFilter.IsEmpty()) {
    _hostageScreen = true;
    _emitterUc->ShowHostageScreen();
    AdsManager& ads = AdsManager::Instance();
    ads.rewardedCompletedEvent.RemoveAllListeners();
    ads.rewardedCompletedEvent.AddListener(_life.Watch(), [this] { HostageContinue(); });
  }
  if (!_shopHide && _shopEvent.IsEmpty()) {
    _emitterUc->HideShopInterface();
    _shopHide = true;
  }
}

void EmitterSystem::LoseContinue() {
  DestroyAll(_loseFilter, *_world);
  _world->NewEntityWith(ContinueEvent{});
  if (_emitterUc->loseParent) _emitterUc->loseParent->SetActive(false);
  _emitterUc->ShowTutorial(false);
  _loseScreen = false;
}

void EmitterSystem::HostageContinue() {
  // Drops the hostage screen's reload-on-failure: the close after a watched ad also reports it.
  AdsManager::Instance().rewardedFailEvent.RemoveAllListeners();
  DestroyAll(_hostageKillFilter, *_world);
  _world->NewEntityWith(ContinueEvent{});
  _emitterUc->ShowTutorial(false);
  _hostageScreen = false;
}

}  // namespace shardshot
