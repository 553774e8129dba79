#pragma once
// Tracks the finger on the HUD's touch zone and copies it into every TouchComponent each frame.
// A touch starts only on the touch zone; it ends wherever the finger is lifted.
#include "engine/core/Math.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/EcsComponents.h"

namespace shardshot {

class EmitterUc;

class TouchSystem : public System {
 public:
  void Inject(Injector& in) override;
  void Init() override;
  void Run() override;
  std::string Name() const override { return "TouchSystem"; }

 private:
  void OnPointerDown();

  Filter<TouchComponent> _touchFilter;
  EmitterUc* _emitterUc = nullptr;
  Vec3 _touchPosition{0};
  Vec3 _startPosition{0};
  bool _touch = false;
  bool _hasTouch = false;
  bool _pointerDown = false;
};

}  // namespace shardshot
