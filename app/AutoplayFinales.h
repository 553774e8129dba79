#pragma once
// The bot's play of the bonus finales, a part of the built-in player that it hands the finger to
// while a finale wants one. Like the rest of the bot it plays through the pointer alone and
// decides from what the scene shows: it pumps the kick's power bar with taps as fast as a finger
// goes while the bar is up; it keeps a sword assembling by tapping inside the tap window; and it
// holds the finger on a flying sword, dragging so that the offset from the touch start carries
// the sword toward the highest multiplier it can still reach. It also notes whether each level's
// path ends at the finish arch.
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Math.h"
#include "engine/device/ScriptedPointer.h"

namespace shardshot {

class EmitterUc;
class Engine;
class Input;
namespace EndGame {
class EndGameUI;
class SwordController;
}  // namespace EndGame

class AutoplayFinales {
 public:
  /// What the bot did in the finales, for the run report.
  struct Counts {
    int powerBarTaps = 0;   // taps while the kick's power bar was up
    int swordTaps = 0;      // taps that kept a sword assembling
    int steeringDrags = 0;  // presses that steered a flying sword
    int coinDetours = 0;    // coins of a sword's corridor the bot steered for
    int finishesSeen = 0;   // level attempts whose path ended at the finish arch
  };

  /// A finale target as the bot sees it: where it is and the multiplier it pays.
  struct Target {
    Vec3 position{0};
    int multiplier = 1;
  };

  /// The furthest the sword can be steered from its launch x and y.
  static constexpr float kSteeringReach = 3.1f;

  explicit AutoplayFinales(Engine& engine) : _engine(engine) {}

  /// Forgets the scene before: a new level attempt.
  void Reset();
  /// Plays one frame of a finale on `input` when one wants the finger (true), else leaves the
  /// pointer alone (false). A finger it still holds when the finale is over is lifted first.
  bool Poll(Input& input);
  const Counts& GetCounts() const { return _counts; }

  /// The target a sword at `sword`, launched from `launch`, should steer for: the highest
  /// multiplier ahead of it, no further along z than `range` (what the sword can still fly),
  /// whose x and y lie within the steering reach of the launch; between equals, the one needing
  /// the least sideways travel. None when nothing is reachable.
  static std::optional<Target> ChooseTarget(const std::vector<Target>& targets, const Vec3& sword, const Vec3& launch,
                                            float range);
  /// A coin worth a detour on the way to a target at depth `targetZ` (none: no target): the
  /// nearest one ahead of the sword within the steering reach of the launch that still leaves
  /// `veerDepth` units of flight to veer onto the target, and lies clear of every other target
  /// (`targets`), which a sword passing close by would end in. None when no coin qualifies.
  static std::optional<Vec3> ChooseCoin(const std::vector<Vec3>& coins, const std::vector<Target>& targets,
                                        const Vec3& sword, const Vec3& launch, std::optional<float> targetZ,
                                        float veerDepth);
  /// Where the finger goes, as an offset from its touch start, to carry the sword from `at` to
  /// `want` (x and y): a steering pressure proportional to the distance left, at most
  /// `maxOffset` pixels on each axis. `pixelsPerUnitStep` is the offset that moves the sword one
  /// unit per step.
  static Vec2 SteeringOffset(Vec2 at, Vec2 want, float pixelsPerUnitStep, float maxOffset);

 private:
  bool PowerBarUp();
  /// The level's sword once its assembly bar has come up on the HUD, or null.
  EndGame::SwordController* Sword();
  /// The sword while it assembles with its progress bar up, or null.
  EndGame::SwordController* AssemblingSword();
  /// The sword while it flies, or null.
  EndGame::SwordController* FlyingSword();
  /// One frame of steering `sword`: a press to start the drag, then the finger moved to the
  /// offset that carries the sword toward its target.
  void Steer(EndGame::SwordController& sword, const Input& input);
  /// The finale targets of the scene: objects tagged "Bonus" that carry a multiplier.
  std::vector<Target> Targets() const;
  /// The coins of the sword's corridor: objects tagged "Coin" of the sword's own stage.
  std::vector<Vec3> Coins(const EndGame::SwordController& sword) const;
  /// A point on screen with no button under it, for taps that are not meant for the HUD.
  Vec2 FreePoint();
  void TapOnce(int& counter);

  Engine& _engine;
  ScriptedPointer _finger;
  Counts _counts;
  Ref<EmitterUc> _hud;
  Ref<EndGame::SwordController> _sword;
  Ref<EndGame::EndGameUI> _swordHud;
  int _swordHudLooks = 0;   // frames until the sword's HUD holder is looked for again
  bool _swordSeen = false;  // this level's sword was found (it may be gone since)
  int _finishLooks = 0;  // frames left to look for this level's finish arch
  bool _held = false;  // the finger is down for a steering drag
  Vec2 _touchStart{0};  // where the steering drag pressed
  std::optional<Vec3> _coinAimed;  // the coin steered for last, to count each detour once
};

}  // namespace shardshot
