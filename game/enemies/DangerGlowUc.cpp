/*
 * Each frame turns the distance to the nearest living enemy into a target strength, moves the
 * shown strength towards it and writes that into the image's alpha. Enemies come from a cached
 * list rebuilt every so many scans, while their state and position are read fresh on each scan.
 * Start must find the EmitterUc among the parents, since without one the glow stays hidden.
 */
#include "game/enemies/DangerGlowUc.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/enemies/EnemyUc.h"
#include "game/screens/EmitterUc.h"
#include "game/services/PlayStats.h"

namespace shardshot {

void DangerGlowUc::Describe(Fields& f) {
  f("image", image);
  f("color", color);
  f("startDistance", startDistance, Above(0, 100));
  f("fullDistance", fullDistance, Between(0, 100));
  f("fadeInSpeed", fadeInSpeed, Above(0, 100));
  f("fadeOutSpeed", fadeOutSpeed, Above(0, 100));
}

void DangerGlowUc::Start() {
  _hub = MakeRef(GetComponentInParent<EmitterUc>());
  Apply();
}

float DangerGlowUc::StrengthAt(float distance) const {
  // A start at or inside the full distance would make the divisor below zero or negative, so the
  // glow becomes a plain on/off step.
  if (startDistance <= fullDistance) return distance <= fullDistance ? 1.0f : 0.0f;
  // With the defaults 6 and 2, an enemy at 5 gives (6 - 5) / 4 = 0.25.
  return std::clamp((startDistance - distance) / (startDistance - fullDistance), 0.0f, 1.0f);
}

void DangerGlowUc::RefreshEnemies() {
  _enemies.clear();
  for (EnemyUc* enemy : Object().GetEngine().FindObjectsOfType<EnemyUc>(true)) _enemies.push_back(MakeRef(enemy));
  _framesToRefresh = RefreshFrames;
}

float DangerGlowUc::NearestEnemyDistance() {
  if (!_player) {
    SceneObject* player = Object().GetEngine().FindWithTag("Player");
    _player = player ? player->GetRef() : Ref<SceneObject>();
  }
  // The counter starts at 0, so the first scan always fills the list.
  if (_framesToRefresh-- <= 0) RefreshEnemies();
  float nearest = std::numeric_limits<float>::max();
  const SceneObject* player = _player.Get();
  if (!player) return nearest;
  const Vec3 at = player->GetTransform().Position();
  for (const Ref<EnemyUc>& ref : _enemies) {
    const EnemyUc* enemy = ref.Get();
    if (!enemy || !enemy->Object().ActiveInHierarchy() || enemy->GetDead() || !enemy->Initialized()) continue;
    nearest = std::min(nearest, glm::distance(enemy->GetTransform().Position(), at));
  }
  return nearest;
}

void DangerGlowUc::Update() {
  const EmitterUc* hub = _hub.Get();
  const bool covered = !hub || hub->_completeScreen || hub->ScreenShown();
  const float target = covered ? 0.0f : StrengthAt(NearestEnemyDistance());
  const bool on = target > 0;
  // Counts only the change from off to on, so a lasting glow counts once.
  if (on && !_on) ++PlayStats::Current().dangerGlows;
  _on = on;
  if (covered) {
    _strength = 0;  // a screen takes the glow away at once
  } else {
    const float dt = Time::Get().unscaledDeltaTime;
    _strength = target > _strength ? std::min(target, _strength + fadeInSpeed * dt)
                                   : std::max(target, _strength - fadeOutSpeed * dt);
  }
  Apply();
}

void DangerGlowUc::Apply() {
  Image* glow = image.Get();
  if (!glow) return;
  Color c = color;
  c.w *= _strength;
  glow->SetColor(c);
}

}  // namespace shardshot
