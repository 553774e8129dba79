/*
 * Swaps a bomb in the world for an icon on the canvas when the grab event arrives. Start
 * subscribes and looks up the canvas and camera by tag; GrabBomb uses both to project the bomb's
 * position from world to screen to canvas. Each bomb listens for itself, so one event collects all
 * that are listening.
 */
#include "game/props/BombUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GEventPool.h"

namespace shardshot::Bomb {

void BombUc::Describe(Fields& f) { f("bombUiTemplate", bombUiTemplate); }

void BombUc::Start() {
  GEventPool::AddListener<BombEvents::GrabBombEvent>(*this, [this](const auto& e) { GrabBomb(e); });
  Engine& engine = Object().GetEngine();
  // The HUD hub sits on the canvas itself.
  if (SceneObject* hub = engine.FindWithTag("EmitterUi")) _canvas = MakeRef(hub->GetComponent<RectTransform>());
  if (SceneObject* camera = engine.FindWithTag("MainCamera")) _camera = MakeRef(camera->GetComponentInChildren<Camera>());
}

void BombUc::GrabBomb(const BombEvents::GrabBombEvent&) {
  // Guards against an event that arrives after this bomb has already been destroyed.
  if (IsDestroyed()) return;
  Engine& engine = Object().GetEngine();
  RectTransform* canvas = _canvas.Get();
  Camera* camera = _camera.Get();
  // Without a canvas or a camera there is nowhere to place the icon, so that step is skipped.
  if (canvas && camera) {
    const Vec3 screen = camera->WorldToScreenPoint(GetTransform().Position());
    if (auto icon = Resources::Current().Load(bombUiTemplate)) {
      SceneObject& shown = icon->Instantiate(engine, &canvas->GetTransform());
      // The canvas point where the bomb is seen, whatever the icon's anchoring; flat on the canvas.
      Transform& t = shown.GetTransform();
      t.SetLocalPosition(Vec3(canvas->ScreenToLocal(Vec2(screen)), 0));
      t.SetLocalRotation(math::Identity());
    } else {
      Log::Error("BombUc on '{}': the bomb icon template '{}' did not load", Object().Name(), bombUiTemplate.name);
    }
  }
  // Outside the checks above, so the bomb leaves the level even when no icon could be made.
  engine.Destroy(Object());
}

}  // namespace shardshot::Bomb
