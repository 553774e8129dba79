#include "app/AutoplayFinales.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/device/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/PointerRouter.h"
#include "game/finales/BonusInformation.h"
#include "game/finales/EndGameUI.h"
#include "game/finales/SwordController.h"
#include "game/screens/EmitterUc.h"

namespace shardshot {

namespace {

// A finger taps about ten times a second: down for three frames, up for two. That fills the
// power bar against its decay and stays well inside the sword's narrowest tap window.
constexpr int kTapDownFrames = 3;
constexpr int kTapUpFrames = 2;
// A steering drag holds still this long after its press, so the sword takes the touch start
// where the finger went down even in a frame without a physics step.
constexpr int kSteerPressFrames = 2;
// The steering finger moves at most this share of the screen width from its touch start.
constexpr float kSteerMaxOffset = 0.4f;
// How the sword follows the finger: per physics step, the offset from the touch start × 0.5 ÷
// the screen width, on both axes; the screen's y grows downward, the world's upward.
constexpr float kSwordUnitsPerWidth = 0.5f;
// Seconds of flight the sword needs to veer from a coin trail onto its target.
constexpr float kVeerSeconds = 0.6f;
// Coins nearer a target's depth than this pass too close to it to be flown through.
constexpr float kCoinClearDepth = 2.5f;
// A HUD part missing from the scene is looked for again this many frames later.
constexpr int kLookAgainFrames = 60;
// The finish arch stands from the level's start; a few seconds of looking are plenty.
constexpr int kFinishLookFrames = 300;

bool IsShown(const SceneObject* o) { return o && o->ActiveInHierarchy(); }

}  // namespace

void AutoplayFinales::Reset() {
  _finger = ScriptedPointer();
  _hud = {};
  _sword = {};
  _swordHud = {};
  _swordHudLooks = 0;
  _swordSeen = false;
  _held = false;
  _coinAimed.reset();
  _finishLooks = kFinishLookFrames;
}

bool AutoplayFinales::Poll(Input& input) {
  if (_finishLooks > 0) {
    --_finishLooks;
    if (_engine.Find("Finish")) {
      ++_counts.finishesSeen;
      _finishLooks = 0;
    }
  }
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
  if (AssemblingSword()) {
    TapOnce(_counts.swordTaps);
    _finger.Poll(input);
    return true;
  }
  if (EndGame::SwordController* sword = FlyingSword()) {
    Steer(*sword, input);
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
  return hud && IsShown(hud->progressBar.Get());
}

EndGame::SwordController* AutoplayFinales::Sword() {
  if (_sword) return _sword.Get();
  if (_swordSeen) return nullptr;  // it was here and is gone (shattered on a target)
  // The sword shows itself with its assembly bar on the HUD: only then is it looked for.
  if (!_swordHud && _swordHudLooks-- <= 0) {
    _swordHudLooks = kLookAgainFrames;
    if (SceneObject* holder = _engine.FindWithTag("EndGameUI")) _swordHud = MakeRef(holder->GetComponent<EndGame::EndGameUI>());
  }
  EndGame::EndGameUI* hud = _swordHud.Get();
  if (!hud || !IsShown(hud->progressBarObject.Get())) return nullptr;
  _sword = MakeRef(_engine.FindObjectOfType<EndGame::SwordController>());
  _swordSeen = static_cast<bool>(_sword);
  return _sword.Get();
}

EndGame::SwordController* AutoplayFinales::AssemblingSword() {
  EndGame::SwordController* sword = Sword();
  const EndGame::EndGameUI* hud = _swordHud.Get();
  return sword && sword->IsCreating() && hud && IsShown(hud->progressBarObject.Get()) ? sword : nullptr;
}

EndGame::SwordController* AutoplayFinales::FlyingSword() {
  EndGame::SwordController* sword = Sword();
  return sword && sword->IsMoving() ? sword : nullptr;
}

std::vector<AutoplayFinales::Target> AutoplayFinales::Targets() const {
  std::vector<Target> targets;
  for (SceneObject* object : _engine.FindObjectsWithTag("Bonus")) {
    const auto* bonus = object->GetComponent<EndGame::BonusInformation>();
    if (!bonus) continue;
    // The middle of what the sword has to touch, else the object's own place.
    const Collider* collider = object->GetComponent<Collider>();
    const Vec3 at = collider ? collider->Bounds().Center() : object->GetTransform().Position();
    targets.push_back({at, bonus->bonusMultiply});
  }
  return targets;
}

void AutoplayFinales::Steer(EndGame::SwordController& sword, const Input& input) {
  const Vec2 screen = input.ScreenSize();
  if (!_held) {
    _touchStart = FreePoint();
    _finger.Press(_touchStart);
    _finger.Wait(kSteerPressFrames);
    _held = true;
    ++_counts.steeringDrags;
    return;
  }
  const Vec3 at = sword.GetTransform().Position();
  const Vec3& launch = sword.StartPosition();
  // A bound clipped the sword: it now measures from wherever the finger is, so start a new drag.
  constexpr float kAtBound = EndGame::SwordController::SteerBound - 1e-3f;
  if (std::abs(at.x - launch.x) >= kAtBound || std::abs(at.y - launch.y) >= kAtBound) {
    _finger.Release(input.Pointer().position);
    _held = false;
    return;
  }
  // What the sword can still fly: a piece is shed every destroyTime, and with none left it stops.
  const float range = sword.swordSpeed * sword.destroyTime * static_cast<float>(sword.CurrentShardsCount() + 1);
  Vec2 want{at.x, at.y};
  const std::vector<Vec3> coins = Coins(sword);
  const float veerDepth = sword.swordSpeed * kVeerSeconds;
  const std::vector<Target> targets = Targets();
  const std::optional<Target> target = ChooseTarget(targets, at, launch, range);
  const float reach = EndGame::SwordController::SteerBound;
  if (target)
    want = {std::clamp(target->position.x, launch.x - reach, launch.x + reach),
            std::clamp(target->position.y, launch.y - reach, launch.y + reach)};
  // Coins on the way first, while there is flight enough left to veer onto the target after them.
  if (std::optional<Vec3> coin =
          ChooseCoin(coins, targets, at, launch, target ? std::optional<float>(target->position.z) : std::nullopt,
                     veerDepth)) {
    want = {coin->x, coin->y};
    if (_coinAimed != *coin) {
      _coinAimed = *coin;
      ++_counts.coinDetours;
    }
  }
  const float width = screen.x;
  const Vec2 offset = SteeringOffset({at.x, at.y}, want, width / kSwordUnitsPerWidth, kSteerMaxOffset * width);
  const Vec2 finger = _touchStart + Vec2(offset.x, -offset.y);
  _finger.Move({std::clamp(finger.x, 0.0f, screen.x - 1), std::clamp(finger.y, 0.0f, screen.y - 1)});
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
                                                                     const Vec3& sword, const Vec3& launch,
                                                                     float range) {
  std::optional<Target> best;
  float bestTravel = 0;
  for (const Target& t : targets) {
    // Behind the sword is out of play; outside the steering box it can never be touched.
    if (t.position.z <= sword.z || t.position.z - sword.z > range) continue;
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

std::vector<Vec3> AutoplayFinales::Coins(const EndGame::SwordController& sword) const {
  std::vector<Vec3> coins;
  Transform& stage = sword.GetTransform().Root();
  for (SceneObject* object : _engine.FindObjectsWithTag("Coin"))
    if (&object->GetTransform().Root() == &stage) coins.push_back(object->GetTransform().Position());
  return coins;
}

std::optional<Vec3> AutoplayFinales::ChooseCoin(const std::vector<Vec3>& coins, const std::vector<Target>& targets,
                                                const Vec3& sword, const Vec3& launch, std::optional<float> targetZ,
                                                float veerDepth) {
  std::optional<Vec3> nearest;
  for (const Vec3& c : coins) {
    if (c.z <= sword.z || (targetZ && c.z > *targetZ - veerDepth)) continue;
    if (std::abs(c.x - launch.x) > kSteeringReach || std::abs(c.y - launch.y) > kSteeringReach) continue;
    // A trail starts beside a target: its first coins are left alone.
    if (std::any_of(targets.begin(), targets.end(),
                    [&](const Target& t) { return std::abs(t.position.z - c.z) < kCoinClearDepth; }))
      continue;
    if (!nearest || c.z < nearest->z) nearest = c;
  }
  return nearest;
}

Vec2 AutoplayFinales::SteeringOffset(Vec2 at, Vec2 want, float pixelsPerUnitStep, float maxOffset) {
  // The offset acts as a velocity: a tenth of the distance left each step brings the sword in
  // smoothly without overshooting.
  constexpr float kShareEachStep = 0.1f;
  const Vec2 offset = (want - at) * (kShareEachStep * pixelsPerUnitStep);
  return {std::clamp(offset.x, -maxOffset, maxOffset), std::clamp(offset.y, -maxOffset, maxOffset)};
}

}  // namespace shardshot
