#pragma once
// Owns the aim reticle on the HUD. A drag moves it by the finger's displacement from where the
// finger went down, clamped to the canvas; a tap puts it on the tapped point. Flow markers and
// reward panels freeze it.
#include "engine/ecs/Filter.h"
#include "engine/ecs/System.h"
#include "game/level/EcsComponents.h"
#include "game/level/PlayEndFilters.h"

namespace shardshot {

class EmitterUc;
struct ShootData;

class AimSystem : public System {
 public:
  static constexpr float TapThreshold = 10;  // screen pixels, strict
  /// The HUD child the reticle is placed under (the canvas itself when there is none).
  static constexpr const char* AimLayer = "Aim";

  void Inject(Injector& in) override;
  void Init() override;
  void Run() override;
  std::string Name() const override { return "AimSystem"; }

  /// Whether a touch from `start` to `end` (screen pixels) is a tap rather than a drag.
  static bool IsTap(Vec2 start, Vec2 end);

 private:
  Vec2 ScreenToCanvas(Vec2 screen) const;

  ShootData* _shootData = nullptr;
  EmitterUc* _emitterUc = nullptr;
  World* _world = nullptr;
  Filter<TouchComponent, AimComponent> _aimFilter;
  PlayEndFilters _playEnds;  // any of them freezes the reticle
  Vec2 _startPosition{0};  // canvas units
  int _halfScreenWidth = 0;
  int _halfScreenHeight = 0;
  bool _pause = false;
};

}  // namespace shardshot
