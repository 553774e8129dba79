#pragma once
// An animation state machine on an object: it plays the clips of its controller definition's
// states on the object and its children, takes transitions on triggers, bools, floats and exit
// times, and calls the operations named by clip events on the object's components (the same
// delivery as SceneObject::SendMessage).
//
// Parameters are addressed by name or by the id StringToHash gives (keep ids in statics). A
// trigger stays set until a transition that tests it fires. During a crossfade the current state
// is still the one being left; NextStateName() names the one being entered.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimBinding.h"
#include "engine/anim/AnimControllerData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace shardshot {

/// Which clock drives an animator: game time (stops at time scale 0) or real time (menus).
enum class AnimUpdateMode { Normal, UnscaledTime };
template <>
struct EnumNames<AnimUpdateMode> {
  static constexpr std::array names{"Normal", "UnscaledTime"};
};

class AnimController : public Component {
  SHARDSHOT_COMPONENT(AnimController)
 public:
  std::string controller;  // authored: the definition's name ("Enemy")
  float speed = 1;
  AnimUpdateMode updateMode = AnimUpdateMode::Normal;

  /// The id of a parameter or state name.
  static int StringToHash(std::string_view name) { return AnimControllerData::Hash(name); }

  void Describe(Fields& f) override;
  void Awake() override;
  void Update() override;

  /// Switches to another definition (by name, or directly); states restart at their defaults
  /// and parameters take their start values.
  void SetController(std::string_view name);
  void SetController(std::shared_ptr<const AnimControllerData> data);
  const AnimControllerData* Data() const { return _data.get(); }

  // Parameters. An unknown name is logged once and ignored.
  void SetTrigger(int id);
  void SetTrigger(std::string_view name);
  void ResetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void SetBool(int id, bool value);
  void SetBool(std::string_view name, bool value);
  bool GetBool(int id) const;
  bool GetBool(std::string_view name) const;
  void SetFloat(int id, float value);
  void SetFloat(std::string_view name, float value);
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const;
  /// True while a trigger is set and not yet consumed.
  bool IsTriggerSet(int id) const;

  /// Playback speed multiplier; 0 freezes the pose, the clip times and the events.
  void SetSpeed(float s) { speed = s; }
  float Speed() const { return speed; }

  // States.
  /// Whether the layer's current state has this name (or id).
  bool IsInState(std::string_view name, int layer = 0) const { return IsInState(StringToHash(name), layer); }
  bool IsInState(int stateId, int layer = 0) const;
  /// The current state's name ("" without a definition).
  const std::string& CurrentStateName(int layer = 0) const;
  /// The state a crossfade is entering ("" when none runs).
  const std::string& NextStateName(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  /// Current state time in clip lengths, counted on across loops (1.5 = half way through pass 2).
  float NormalizedTime(int layer = 0) const;
  /// Jumps straight to a state, cancelling any crossfade. Without a time, a state that is
  /// already current keeps its time and another one starts at its start point.
  void Play(std::string_view state, int layer = 0, float normalizedTime = -1);
  void Play(int stateId, int layer = 0, float normalizedTime = -1);

  /// An animated float channel ("alpha"), or `fallback` when no clip animates it.
  float Value(std::string_view channel, float fallback = 0) const { return _binding.Float(channel, fallback); }
  /// Advances by `dt` seconds (before the speed), takes transitions, poses, then fires events.
  /// Update() calls it with the frame time of the update mode.
  void Evaluate(float dt);
  /// Raised after each pose is written, before the events are delivered (a puppet follows here).
  Event<>& Posed() { return _posed; }

 private:
  struct LayerRun {
    int current = -1;
    float time = 0;  // seconds into the current state's clip, counted on across loops
    int next = -1;   // crossfade target
    float nextTime = 0;
    float fade = 0;
    float fadeDuration = 0;
  };
  /// The parameter's index, or -1 after logging (once) that there is none.
  int Param(int id, std::string_view name) const;
  /// Param for the setters. An object that has never been active has not loaded its definition
  /// yet (Awake does that), but its parameters may already be set (a button hidden before it was
  /// ever shown is told to hide): the definition is loaded first.
  int ParamToSet(int id, std::string_view name);
  void Reset();
  float StartTime(int layer, int state) const;
  float ClipLength(int layer, int state) const;
  bool ConditionsHold(const AnimControllerData::Transition& t) const;
  bool ExitReached(const AnimControllerData::Transition& t, int layer, float before, float after) const;
  void Enter(int layer, const AnimControllerData::Transition& t);
  void CollectEvents(int layer, int state, float from, float to);

  std::shared_ptr<const AnimControllerData> _data;
  bool _loadTried = false;  // the authored definition was asked for (loading faults are logged once)
  std::vector<float> _values;  // parameter values (triggers and bools as 0 / 1)
  std::vector<LayerRun> _layers;
  AnimBinding _binding;
  AnimBinding::Pose _pose, _layerPose, _scratch;
  AnimBinding::Mask _mask;
  std::vector<const AnimEvent*> _events;
  Event<> _posed;
  mutable std::unordered_set<int> _warned;
};

}  // namespace shardshot
