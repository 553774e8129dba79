/*
 * Collects a level's key once. Start looks up the canvas and camera that Destroy later needs to
 * place the icon, and removes a key that saved progress marks as taken. Destroy saves and counts
 * the key before the icon work, so a missing canvas, camera or template costs only the picture.
 */
#include "game/screens/KeyUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/base/GamePrefs.h"
#include "game/economy/KeyManager.h"
#include "game/screens/EmitterUc.h"
#include "game/services/PlayStats.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void KeyUc::Describe(Fields& f) { f("keyImageTemplate", keyImageTemplate); }

void KeyUc::Awake() {
  Offer("Destroy", [this] { Destroy(); });
}

void KeyUc::Start() {
  Engine& engine = Object().GetEngine();
  if (SceneObject* hub = engine.FindWithTag("EmitterUi"))
    if (EmitterUc* emitter = hub->GetComponent<EmitterUc>()) _canvas = emitter->canvas;
  if (SceneObject* camera = engine.FindWithTag("MainCamera")) _camera = MakeRef(camera->GetComponent<Camera>());
  if (GamePrefs().GetInt(KeyManager::KeyReceivedKey) == 1) {
    // Set before the removal, so a shot message that still arrives cannot count the key again.
    _collected = true;
    engine.Destroy(Object());
  }
}

void KeyUc::Destroy() {
  if (_collected) return;
  // Raised before anything else, so a repeated message returns at the check above.
  _collected = true;
  Engine& engine = Object().GetEngine();
  GamePrefs().SetInt(KeyManager::KeyReceivedKey, 1);
  KeyManager::AddKey();
  ++PlayStats::Current().keysCollected;
  SoundManager::Instance().PlayKey(false);
  RectTransform* canvas = _canvas.Get();
  Camera* camera = _camera.Get();
  if (canvas && camera) {
    // The key's world position becomes a screen point here and a canvas-local one below, because
    // the icon is a child of the canvas.
    const Vec3 screen = camera->WorldToScreenPoint(GetTransform().Position());
    auto iconTemplate = Resources::Current().Load(keyImageTemplate);
    if (!iconTemplate) {
      Log::Error("KeyUc on '{}': the key icon template '{}' did not load", Object().Name(), keyImageTemplate.name);
    } else if (screen.z > 0) {  // a key behind the camera is collected without an icon
      SceneObject& icon = iconTemplate->Instantiate(engine, &canvas->GetTransform());
      icon.GetTransform().SetLocalPosition(Vec3(canvas->ScreenToLocal(Vec2(screen)), 0));
    }
  }
  // Reached on every path past the first check, with or without an icon.
  engine.Destroy(Object());
}

}  // namespace shardshot
