/*
 * Shows a bullet, moves it in fixed steps and removes it on contact, on request or at the end of
 * its lifetime. SetTarget has to be called before the first fixed step in which the bullet is
 * shown, because a shown bullet with no direction asks for its own removal.
 */
#include "game/player/BulletUc.h"

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "game/base/GInvoke.h"
#include "game/services/SoundManager.h"

namespace shardshot {

void BulletUc::Describe(Fields& f) {
  f("showDelay", showDelay);
  f("explosion", explosion);
  f("explosionTemplate", explosionTemplate);
  f("explosionSound", explosionSound);
  f("speed", speed, Above(0, 10000));
}

void BulletUc::Start() {
  // The lifetime includes the hidden frames, and this removal goes straight to the engine without
  // calling Explode.
  Object().GetEngine().Destroy(Object(), Lifetime);
  _meshRenderer = MakeRef(GetComponentInChildren<MeshRenderer>());
  if (showDelay) {
    if (_meshRenderer) _meshRenderer->SetEnabled(false);
  } else {
    _show = true;
  }
}

void BulletUc::Update() {
  if (_show) return;
  // The count goes up before the test, so with ShowFrames at 3 the third Update shows the bullet.
  // FixedUpdate holds it still until then, so it starts its flight from where it was placed.
  if (++_currentShowFrames >= ShowFrames) {
    if (_meshRenderer) _meshRenderer->SetEnabled(true);
    _show = true;
  }
}

void BulletUc::FixedUpdate() {
  if (!_show) return;
  if (!_direction) {
    Destroy(0);
    return;
  }
  GetTransform().Translate(*_direction * speed * Time::kFixedDeltaTime);
}

void BulletUc::SetTarget(const Vec3& direction) {
  Transform& t = GetTransform();
  t.LookAt(t.Position() + direction, Vec3(0, 0, -1));
  _direction = direction;
}

void BulletUc::Destroy(float delay) {
  GInvoke::Delay(*this, [this] { Explode(true); }, delay);
}

void BulletUc::OnTriggerEnter(Component&) {
  if (_destroyed) return;
  Object().GetEngine().Destroy(Object());
  if (explosion) Explode(false);
}

// The explosion of a contact (only when the bullet explodes) or of a removal (always).
void BulletUc::Explode(bool removal) {
  if (_destroyed || Object().IsDestroyed()) return;
  Engine& engine = Object().GetEngine();
  Vec3 at = GetTransform().Position();
  if (removal) engine.Destroy(Object());
  // A bullet template without an explosion spawns nothing.
  if (!explosionTemplate.Empty())
    if (auto t = Resources::Current().Load(explosionTemplate)) t->Instantiate(engine, at, math::Identity());
  if (explosionSound) SoundManager::Instance().PlayKill();
  _destroyed = true;
}

}  // namespace shardshot
