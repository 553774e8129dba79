/*
 * Launches a coin at Start, waits on a timer, then swaps it for a HUD icon and pays. Start looks
 * up the canvas and camera that PayOut needs later; if either is absent, the coin still pays, just
 * without an icon. The coin pool runs the icon's flight, because this object is destroyed right
 * after handing it over.
 */
#include "game/screens/CoinUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/MoneyManager.h"
#include "game/screens/CoinPoolUc.h"
#include "game/screens/EmitterUc.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void CoinUc::Describe(Fields& f) {
  f("coinUiTemplate", coinUiTemplate);
  f("coinRigidbody", coinRigidbody);
  f("hideTime", hideTime, Between(0, 600));
}

void CoinUc::Start() {
  Engine& engine = Object().GetEngine();
  Random& random = engine.GetRandom();
  // Spreads out the payouts of coins thrown together: the default 3 becomes a wait between 2 and 4
  // seconds.
  hideTime += random.Range(-HideTimeJitter, HideTimeJitter);

  if (SceneObject* hub = engine.FindWithTag("EmitterUi"))
    if (EmitterUc* emitter = hub->GetComponent<EmitterUc>()) _canvas = emitter->canvas;
  if (SceneObject* camera = engine.FindWithTag("MainCamera")) _camera = MakeRef(camera->GetComponent<Camera>());

  Rigidbody* body = coinRigidbody ? coinRigidbody.Get() : GetComponent<Rigidbody>();
  if (body) {
    // Each axis has its own draw, so a diagonal push can reach about 71 when both are 50.
    const float r1 = random.Range(-ScatterForce, ScatterForce);
    const float r2 = random.Range(-ScatterForce, ScatterForce);
    body->AddForce(math::Up * PopForce + math::Right * r1 + math::Forward * r2);
  }
  StartRoutine("Timer", Timer());
}

Routine CoinUc::Timer() {
  co_await Wait::Seconds(hideTime);
  PayOut();
}

void CoinUc::PayOut() {
  Engine& engine = Object().GetEngine();
  RectTransform* canvas = _canvas.Get();
  Camera* camera = _camera.Get();
  if (canvas && camera) {
    const Vec3 screen = camera->WorldToScreenPoint(GetTransform().Position());
    auto iconTemplate = Resources::Current().Load(coinUiTemplate);
    // A coin behind the camera pays without an icon.
    if (iconTemplate && screen.z > 0) {
      SceneObject& icon = iconTemplate->Instantiate(engine, &canvas->GetTransform());
      // The icon is a child of the canvas, so the screen point is converted to the canvas's local
      // space.
      icon.GetTransform().SetLocalPosition(Vec3(canvas->ScreenToLocal(Vec2(screen)), 0));
      if (RectTransform* rect = icon.GetComponent<RectTransform>()) CoinPoolUc::Instance().FlyToCounter(*rect);
    }
  }
  // Paid now, not when the icon lands, so the amount never depends on the flight.
  MoneyManager::AddMoney(1);
  SoundManager::Instance().PlayKey(false);
  engine.Destroy(Object());
}

}  // namespace shardshot
