#include "app/AutoplayFinales.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/device/Input.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/PointerRouter.h"
#include "game/screens/EmitterUc.h"

namespace shardshot {

namespace {

// A finger taps about ten times a second: down for three frames, up for two. That fills the
// power bar against its decay and stays well inside the sword's narrowest tap window.
constexpr int kTapDownFrames = 3;
constexpr int kTapUpFrames = 2;

bool Shown(const SceneObject* o) { return o && o->ActiveInHierarchy(); }

}  // namespace

void AutoplayFinales::Reset() {
  _finger = ScriptedPointer();
  _hud = {};
  _held = false;
}

bool AutoplayFinales::Poll(Input& input) {
  // A gesture under way is played to its end.
  if (!_finger.Idle()) {
    _finger.Poll(input);
    return true;
  }
  if (PowerBarUp()) {
    TapOnce(_counts.powerBarTaps);
    _finger.Poll(input);
    return true;
  }
  if (_held) {
    // The finale let go of the finger: lift it before the rest of the bot takes over.
    _held = false;
    if (input.Pointer().held) {
      _finger.Release(input.Pointer().position);
      _finger.Poll(input);
      return true;
    }
  }
  return false;
}

bool AutoplayFinales::PowerBarUp() {
  if (!_hud) _hud = MakeRef(_engine.FindObjectOfType<EmitterUc>());
  EmitterUc* hud = _hud.Get();
  return hud && Shown(hud->progressBar.Get());
}

Vec2 AutoplayFinales::FreePoint() {
  const Vec2 screen = Input::Of(_engine).ScreenSize();
  CanvasLayout layout;
  layout.Build(_engine, screen);
  const int zone = PointerRouter::FindTouchZone(layout);
  // The middle of the screen first, then around it, away from the HUD's edges.
  for (Vec2 at : {Vec2(0.5f, 0.5f), Vec2(0.5f, 0.4f), Vec2(0.5f, 0.6f), Vec2(0.3f, 0.5f), Vec2(0.7f, 0.5f),
                  Vec2(0.5f, 0.3f), Vec2(0.5f, 0.7f)}) {
    const Vec2 point = at * screen;
    if (PointerRouter::HitTest(layout, point, zone) < 0) return point;
  }
  return screen * 0.5f;
}

void AutoplayFinales::TapOnce(int& counter) {
  const Vec2 at = FreePoint();
  _finger.Press(at);
  _finger.Wait(kTapDownFrames);
  _finger.Release(at);
  _finger.Wait(kTapUpFrames);
  ++counter;
}

std::optional<AutoplayFinales::Target> AutoplayFinales::ChooseTarget(const std::vector<Target>& targets,
                                                                     const Vec3& sword, const Vec3& launch) {
  std::optional<Target> best;
  float bestTravel = 0;
  for (const Target& t : targets) {
    // Behind the sword is out of play; outside the steering box it can never be touched.
    if (t.position.z <= sword.z) continue;
    if (std::abs(t.position.x - launch.x) > kSteeringReach || std::abs(t.position.y - launch.y) > kSteeringReach)
      continue;
    const float travel = std::hypot(t.position.x - sword.x, t.position.y - sword.y);
    if (!best || t.multiplier > best->multiplier || (t.multiplier == best->multiplier && travel < bestTravel)) {
      best = t;
      bestTravel = travel;
    }
  }
  return best;
}

Vec2 AutoplayFinales::SteeringOffset(Vec2 at, Vec2 want, float pixelsPerUnitStep, float maxOffset) {
  // The offset acts as a velocity: a tenth of the distance left each step brings the sword in
  // smoothly without overshooting.
  constexpr float kShareEachStep = 0.1f;
  const Vec2 offset = (want - at) * (kShareEachStep * pixelsPerUnitStep);
  return {std::clamp(offset.x, -maxOffset, maxOffset), std::clamp(offset.y, -maxOffset, maxOffset)};
}

}  // namespace shardshot
