#include "game/player/AimSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ecs/Injector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/level/ShootData.h"
#include "game/screens/EmitterUc.h"

namespace shardshot {

void AimSystem::Inject(Injector& in) {
  in(_shootData);
  in(_emitterUc);
  in(_world);
  in(_aimFilter);
  _playEnds.Inject(in);
}

bool AimSystem::IsTap(Vec2 start, Vec2 end) {
  return std::abs(start.x - end.x) < TapThreshold && std::abs(start.y - end.y) < TapThreshold;
}

void AimSystem::Init() {
  RectTransform& canvas = *_emitterUc->canvas;
  Vec2 size = canvas.Rect().size;
  _halfScreenWidth = static_cast<int>(size.x) / 2;
  _halfScreenHeight = static_cast<int>(size.y) / 2;

  Engine& engine = _emitterUc->Object().GetEngine();
  RectTransform* reticle = nullptr;
  // The HUD's "Aim" layer, when it has one, keeps the reticle under the screens that open over
  // play; it covers the whole canvas, so canvas positions hold in it.
  Transform* layer = canvas.GetTransform().Find(AimLayer);
  if (auto t = Resources::Current().Load(_shootData->aimTemplate)) {
    SceneObject& aim = t->Instantiate(engine, layer ? layer : &canvas.GetTransform());
    reticle = aim.GetComponent<RectTransform>();
  }
  if (!reticle) {
    Log::Error("AimSystem: the reticle '{}' has no RectTransform; the player cannot aim",
               _shootData->aimTemplate.name);
  } else {
    reticle->SetAnchoredPosition(Vec2(0));
  }
  Entity e = _world->NewEntityWith(AimComponent{MakeRef(reticle)});
  _world->Add<TouchComponent>(e);

  GEventPool::AddListener<AchievementEvents::PauseEvent>(*_emitterUc, [this](const auto&) { _pause = true; });
  GEventPool::AddListener<AchievementEvents::ContinueEvent>(*_emitterUc, [this](const auto&) { _pause = false; });
}

Vec2 AimSystem::ScreenToCanvas(Vec2 screen) const { return _emitterUc->canvas->ScreenToLocal(screen); }

void AimSystem::Run() {
  if (_pause || _playEnds.Now().Any()) return;
  for (auto entry : _aimFilter) {
    const TouchComponent& t = entry.Get<TouchComponent>();
    RectTransform* reticle = entry.Get<AimComponent>().UiRect.Get();
    if (!reticle) continue;
    if (!t.Touched && t.HasTouch) {
      // The finger is up: a tap moves the reticle onto the tapped point, every frame until the
      // next touch; a drag leaves it where it is.
      if (IsTap(t.StartPosition, t.TouchPosition)) reticle->SetAnchoredPosition(ScreenToCanvas(t.TouchPosition));
      _startPosition = reticle->AnchoredPosition();
    } else {
      Vec2 s = ScreenToCanvas(t.StartPosition);
      Vec2 c = ScreenToCanvas(t.TouchPosition);
      Vec2 p = c - s + _startPosition;
      reticle->SetAnchoredPosition(Vec2(std::clamp(p.x, -static_cast<float>(_halfScreenWidth), static_cast<float>(_halfScreenWidth)),
                                        std::clamp(p.y, -static_cast<float>(_halfScreenHeight), static_cast<float>(_halfScreenHeight))));
    }
  }
}

}  // namespace shardshot
