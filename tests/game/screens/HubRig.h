#pragma once
// The level fixture with the HUD hub at hand and an ad network the test drives, whose
// interstitials are always ready.
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "game/startup/EcsStartup.h"
#include "game/screens/EmitterUc.h"
#include "game/services/AdsManager.h"
#include "tests/game/fixture/LevelFixture.h"
#include "tests/game/screens/ScriptedAdNetwork.h"

namespace shardshot {

class HubRig : public LevelFixture {
 protected:
  HubRig() {
    ads = std::make_shared<ScriptedAdNetwork>();
    AdsManager::Instance().SetNetwork(ads, AdUnits{"key", "rewarded", "interstitial", "banner"});
  }

  /// Starts the level and finds its HUD hub.
  void StartHub() {
    StartLevel();
    hub = Startup().emitterUc.Get();
    ASSERT_NE(hub, nullptr);
  }

  static bool Shown(const Ref<SceneObject>& o) { return o && o->ActiveSelf(); }

  std::shared_ptr<ScriptedAdNetwork> ads;
  EmitterUc* hub = nullptr;
};

}  // namespace shardshot
