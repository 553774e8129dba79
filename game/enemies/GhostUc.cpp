#include "game/enemies/GhostUc.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/EnemyAnimStates.h"
#include "game/enemies/EnemyUc.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void GhostUc::Describe(Fields& f) {
  f("solidTime", solidTime, Above(0, 3600));
  f("faintTime", faintTime, Between(0, 3600));
  f("fadeTime", fadeTime, Between(0, 60));
  f("faintOpacity", faintOpacity, Between(0, 1));
  f("driftWidth", driftWidth, Between(0, 100));
  f("driftPeriod", driftPeriod, Above(0, 3600));
}

void GhostUc::CheckContent(ContentErrors& errors, const std::string& file, const std::string& path) const {
  const std::string at = path.empty() ? "" : path + ".";
  if (faintTime > solidTime)
    errors.Add(file, at + "faintTime", "is longer than solidTime: the spectre would be out of reach most of the time");
  if (2 * fadeTime > solidTime) errors.Add(file, at + "fadeTime", "both fades must fit in solidTime");
}

void GhostUc::Start() {
  _enemy = MakeRef(GetComponent<EnemyUc>());
  for (MeshRenderer* r : Object().GetComponentsInChildren<MeshRenderer>(true))
    _looks.push_back({MakeRef(r), r->GetMaterial().color.w});
}

float GhostUc::UntilSolid() const {
  const float faintFrom = solidTime - fadeTime;  // fully faint once the fade out is over
  if (!_faint) return 0;
  return std::max(0.0f, faintFrom + faintTime - _clock);
}

float GhostUc::FaintShare() const { return faintTime / (solidTime + faintTime); }

void GhostUc::Update() {
  EnemyUc* enemy = _enemy.Get();
  if (!enemy) return;
  if (enemy->GetDead()) {
    // It dies solid, so its pieces break and fly like any enemy's.
    if (_faint) SetFaint(false);
    if (_visibility < 1) Draw(1);
    Object().GetEngine().Destroy(*this);
    return;
  }
  if (enemy->GetFreeze()) return;
  const float dt = Time::Get().deltaTime;

  // The cycle: solid, fading out, faint, fading back in (the last part of solidTime).
  _clock += dt;
  const float cycle = solidTime + faintTime;
  if (_clock >= cycle) _clock -= cycle * std::floor(_clock / cycle);
  const float fadeOutFrom = solidTime - 2 * fadeTime, faintFrom = solidTime - fadeTime;
  float visibility = 1;
  bool faint = false;
  if (_clock >= faintFrom + faintTime) {  // fading back in
    visibility = faintOpacity + (1 - faintOpacity) * (fadeTime > 0 ? (_clock - faintFrom - faintTime) / fadeTime : 1);
  } else if (_clock >= faintFrom) {
    visibility = faintOpacity;
    faint = faintTime > 0;
  } else if (_clock >= fadeOutFrom) {
    visibility = 1 - (1 - faintOpacity) * (fadeTime > 0 ? (_clock - fadeOutFrom) / fadeTime : 1);
  }
  if (faint != _faint) SetFaint(faint);
  if (std::abs(visibility - _visibility) > 1e-4f) Draw(visibility);

  // The sway, only while it walks forward (not while it stands waiting or reels from a hit).
  const AnimController* animator = enemy->GetAnimator();
  const bool walking = animator && (animator->IsInState(EnemyAnimStates::Walk) || animator->IsInState(EnemyAnimStates::Walk2));
  if (walking && enemy->WalkSpeed() > 0 && driftWidth > 0) {
    _drift += dt;
    const float offset = driftWidth * std::sin(_drift * 6.2831853f / driftPeriod);
    GetTransform().SetPosition(GetTransform().Position() + GetTransform().Right() * (offset - _offset));
    _offset = offset;
  }
}

void GhostUc::SetFaint(bool faint) {
  _faint = faint;
  if (faint) {
    ++PlayStats::Current().ghostFades;
    _moved.clear();
    auto take = [this](Component& c, int from) {
      SceneObject& o = c.Object();
      if (o.Layer() != from) return;
      _moved.push_back({MakeRef(&c), from});
      o.SetLayer(Layers::IgnoreRaycast);
    };
    for (Collider* c : Object().GetComponentsInChildren<Collider>(true)) take(*c, Layers::Enemy);
    for (MeshRenderer* r : Object().GetComponentsInChildren<MeshRenderer>(true)) take(*r, Layers::VisiblePart);
  } else {
    // Back where it came from, unless something else has moved it since (a piece shot loose is
    // debris now).
    for (const Moved& m : _moved)
      if (Component* c = m.by.Get(); c && c->Object().Layer() == Layers::IgnoreRaycast) c->Object().SetLayer(m.layer);
    _moved.clear();
  }
}

void GhostUc::Draw(float visibility) {
  _visibility = visibility;
  for (const Look& look : _looks) {
    MeshRenderer* r = look.renderer.Get();
    // A piece shot loose is rubble of its own now: it keeps the look it flew off with.
    if (!r || !r->GetTransform().IsChildOf(GetTransform())) continue;
    Material& m = r->GetMaterial();
    m.color.w = look.alpha * visibility;
    if (m.color.w < 1 && m.blend == BlendMode::Opaque) m.blend = BlendMode::Transparent;
  }
}

}  // namespace shardshot
