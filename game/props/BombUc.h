#pragma once
// A bomb an enemy dropped, lying in the level until its reward panel is answered. The grant sends
// every dropped bomb still in the level to the HUD: each turns into a bomb icon where it lies on
// the screen, which flies into the bomb counter, and the bomb in the level goes.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/level/GameEvents.h"

namespace shardshot {

class Camera;
class RectTransform;

namespace Bomb {

class BombUc : public Component {
  SHARDSHOT_COMPONENT(BombUc)
 public:
  TemplateRef bombUiTemplate{"ui/BombIcon"};

  void Describe(Fields& f) override;
  /// Listens for the grant; finds the HUD canvas and the camera.
  void Start() override;
  /// Puts the icon on the HUD where this bomb is seen and removes the bomb from the level.
  void GrabBomb(const BombEvents::GrabBombEvent&);

 private:
  Ref<RectTransform> _canvas;
  Ref<Camera> _camera;
};

}  // namespace Bomb
}  // namespace shardshot
