#pragma once
// The hub of a level's HUD canvas (tag "EmitterUi"): the canvas the HUD icons live on, the
// full-screen touch zone, the gun spawn requests, the equipped gun's name and the money, key and
// level counters.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace shardshot {

class PointerDownRelay;
class RectTransform;
class Text;

class EmitterUc : public Component {
  SHARDSHOT_COMPONENT(EmitterUc)
 public:
  Ref<RectTransform> canvas;
  Event<> gunSpawned;        // a gun request that does not start the level was handled
  Event<> spawnGun;          // spawn the selected gun now
  Event<> spawnGunAndStart;  // spawn the gun and start the level at once
  Ref<Text> currentLevelText;
  Ref<Text> nextLevelText;
  Ref<Text> moneyText;
  Ref<Text> keyText;
  Ref<Transform> playerCamera;
  Ref<PointerDownRelay> touchZoneTrigger;  // presses on no other element land here
  std::string _gunName;

  void Describe(Fields& f) override;
  void Start() override;

  /// The equipped gun's name, the key of its upgrades.
  void SetGunName(const std::string& gunName) { _gunName = gunName; }
  void RefreshMoney();
  void RefreshKey();
};

}  // namespace shardshot
