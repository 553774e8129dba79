/*
 * Runs a state machine for each layer of a controller and blends their clips into one pose.
 * SetController binds the clips of the states and Reset puts the layers in their default states;
 * the setters then change numbers in _values, which the transitions test. Evaluate first moves the
 * layers on, gathering events and firing at most one transition in each, then builds the pose from
 * the base layer up, applies it and sends the events last. State times count on across loops and
 * are wrapped only for sampling.
 */
#include "engine/anim/AnimController.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/anim/AnimLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace shardshot {

namespace {
const std::string kNoState;

// Maps a running time into the clip. With a looping clip of length 2, 5 gives 1; fmod keeps the
// sign, so -0.5 stays -0.5 and is shifted to 1.5.
float Wrap(float time, float length, bool loop) {
  if (length <= 0) return 0;
  if (!loop) return std::min(time, length);
  float t = std::fmod(time, length);
  return t < 0 ? t + length : t;
}

// How many of the points e, e + 1, e + 2, ... lie at or below x.
long PointsUpTo(float x, float e) { return x < e ? 0 : static_cast<long>(std::floor(x - e)) + 1; }
}  // namespace

void AnimController::Describe(Fields& f) {
  f("controller", controller);
  f("speed", speed, Between(0, 100));
  f("updateMode", updateMode);
}

// A setter called earlier may have loaded the controller through ParamToSet. Loading it again
// would run Reset and lose the value that was set.
void AnimController::Awake() {
  if (!_data && !_loadTried && !controller.empty()) SetController(controller);
}

void AnimController::Update() {
  const Time& time = Time::Get();
  Evaluate(updateMode == AnimUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

void AnimController::SetController(std::string_view name) {
  controller = std::string(name);  // `name` may view the old `controller`: use the copy from here on
  _loadTried = true;
  auto data = AnimLibrary::Controller(controller);
  if (!data) Log::Error("AnimController on '{}': controller '{}' could not be loaded", Object().Name(), controller);
  SetController(std::move(data));
}

void AnimController::SetController(std::shared_ptr<const AnimControllerData> data) {
  // Put back the rest pose first, so the new binding's rest values are not a pose of the old one.
  if (_data) _binding.Apply(_binding.Rest());
  _data = std::move(data);
  _warned.clear();
  std::vector<const AnimClip*> clips;
  if (_data)
    for (const auto& layer : _data->Layers())
      for (const auto& s : layer.states)
        if (s.clip) clips.push_back(s.clip.get());
  _binding.Bind(GetTransform(), clips, _data ? _data->FloatDefaults() : std::vector<std::pair<std::string, float>>{});
  Reset();
}

void AnimController::Reset() {
  _values.clear();
  _layers.clear();
  if (!_data) return;
  // The defaults must be in place before the loop below, because StartTime reads the offset
  // parameter from _values.
  for (const auto& p : _data->Parameters()) _values.push_back(p.value);
  _layers.resize(_data->Layers().size());
  for (size_t i = 0; i < _layers.size(); ++i) {
    int state = _data->Layers()[i].defaultState;
    _layers[i].current = state;
    _layers[i].time = StartTime(static_cast<int>(i), state);
  }
}

// Gives the index into _values, or -1. insert tells whether the id was new, so a getter called
// each frame warns once per id.
int AnimController::Param(int id, std::string_view name) const {
  int index = _data ? _data->FindParameter(id) : -1;
  if (index < 0 && _warned.insert(id).second) {
    std::string what = name.empty() ? fmt::format("id {}", id) : fmt::format("'{}'", name);
    Log::Warning("AnimController on '{}': no parameter {}", HasObject() ? Object().Name() : "?", what);
  }
  return index;
}

// Loads the controller on the first write, so a value set before Awake is kept. The getters do not
// load it.
int AnimController::ParamToSet(int id, std::string_view name) {
  if (!_data && !_loadTried && !controller.empty()) SetController(controller);
  return Param(id, name);
}

// A trigger does not expire by itself: it stays 1 until Enter takes a transition that tests it, or
// until it is reset.
void AnimController::SetTrigger(int id) {
  if (int i = ParamToSet(id, ""); i >= 0) _values[i] = 1;
}
void AnimController::SetTrigger(std::string_view name) {
  if (int i = ParamToSet(StringToHash(name), name); i >= 0) _values[i] = 1;
}
void AnimController::ResetTrigger(int id) {
  if (int i = ParamToSet(id, ""); i >= 0) _values[i] = 0;
}
void AnimController::ResetTrigger(std::string_view name) {
  if (int i = ParamToSet(StringToHash(name), name); i >= 0) _values[i] = 0;
}
bool AnimController::IsTriggerSet(int id) const {
  int i = _data ? _data->FindParameter(id) : -1;
  return i >= 0 && _values[i] != 0;
}
void AnimController::SetBool(int id, bool value) {
  if (int i = ParamToSet(id, ""); i >= 0) _values[i] = value ? 1.0f : 0.0f;
}
void AnimController::SetBool(std::string_view name, bool value) {
  if (int i = ParamToSet(StringToHash(name), name); i >= 0) _values[i] = value ? 1.0f : 0.0f;
}
bool AnimController::GetBool(int id) const {
  int i = Param(id, "");
  return i >= 0 && _values[i] != 0;
}
bool AnimController::GetBool(std::string_view name) const {
  int i = Param(StringToHash(name), name);
  return i >= 0 && _values[i] != 0;
}
void AnimController::SetFloat(int id, float value) {
  if (int i = ParamToSet(id, ""); i >= 0) _values[i] = value;
}
void AnimController::SetFloat(std::string_view name, float value) {
  if (int i = ParamToSet(StringToHash(name), name); i >= 0) _values[i] = value;
}
float AnimController::GetFloat(int id) const {
  int i = Param(id, "");
  return i >= 0 ? _values[i] : 0.0f;
}
float AnimController::GetFloat(std::string_view name) const {
  int i = Param(StringToHash(name), name);
  return i >= 0 ? _values[i] : 0.0f;
}

// During a fade the layer still counts as being in the state it leaves; the target becomes current
// only when the fade is complete.
bool AnimController::IsInState(int stateId, int layer) const {
  if (!_data || layer < 0 || layer >= static_cast<int>(_layers.size()) || _layers[layer].current < 0) return false;
  return _data->Layers()[layer].states[_layers[layer].current].hash == stateId;
}

const std::string& AnimController::CurrentStateName(int layer) const {
  if (!_data || layer < 0 || layer >= static_cast<int>(_layers.size()) || _layers[layer].current < 0) return kNoState;
  return _data->Layers()[layer].states[_layers[layer].current].name;
}

const std::string& AnimController::NextStateName(int layer) const {
  if (!_data || layer < 0 || layer >= static_cast<int>(_layers.size()) || _layers[layer].next < 0) return kNoState;
  return _data->Layers()[layer].states[_layers[layer].next].name;
}

bool AnimController::IsInTransition(int layer) const {
  return layer >= 0 && layer < static_cast<int>(_layers.size()) && _layers[layer].next >= 0;
}

float AnimController::ClipLength(int layer, int state) const {
  const auto& s = _data->Layers()[layer].states[state];
  return s.clip ? s.clip->Length() : 1.0f;
}

float AnimController::NormalizedTime(int layer) const {
  if (!_data || layer < 0 || layer >= static_cast<int>(_layers.size()) || _layers[layer].current < 0) return 0;
  return _layers[layer].time / ClipLength(layer, _layers[layer].current);
}

// Turns the offset parameter into seconds. A value of 2.25 with a 2 second clip leaves 0.25 and
// starts the state at 0.5 seconds; -0.25 becomes 0.75.
float AnimController::StartTime(int layer, int state) const {
  if (state < 0) return 0;
  const auto& s = _data->Layers()[layer].states[state];
  if (s.offsetParameter < 0) return 0;
  float offset = _values[s.offsetParameter];
  offset -= std::floor(offset);  // a whole number of passes starts at the beginning
  return offset * ClipLength(layer, state);
}

void AnimController::Play(std::string_view state, int layer, float normalizedTime) {
  int id = StringToHash(state);
  if (_data && _data->FindState(layer, id) < 0) {
    Log::Warning("AnimController on '{}': no state '{}' in layer {}", Object().Name(), state, layer);
    return;
  }
  Play(id, layer, normalizedTime);
}

void AnimController::Play(int stateId, int layer, float normalizedTime) {
  int state = _data ? _data->FindState(layer, stateId) : -1;
  if (state < 0) {
    Log::Warning("AnimController on '{}': no state with id {} in layer {}", Object().Name(), stateId, layer);
    return;
  }
  LayerRun& r = _layers[layer];
  // Must be read before next is cleared: a layer that is fading does not count as already playing
  // the state, even if that is the state being left.
  bool same = r.current == state && r.next < 0;
  r.next = -1;
  if (normalizedTime >= 0) {
    r.current = state;
    r.time = normalizedTime * ClipLength(layer, state);
  } else if (!same) {
    r.current = state;
    r.time = StartTime(layer, state);
  }
}

bool AnimController::ConditionsHold(const AnimControllerData::Transition& t) const {
  for (const auto& c : t.conditions) {
    float v = _values[c.parameter];
    switch (c.mode) {
      case AnimConditionMode::If: if (v == 0) return false; break;
      case AnimConditionMode::IfNot: if (v != 0) return false; break;
      case AnimConditionMode::Greater: if (!(v > c.threshold)) return false; break;
      case AnimConditionMode::Less: if (!(v < c.threshold)) return false; break;
    }
  }
  return true;
}

bool AnimController::ExitReached(const AnimControllerData::Transition& t, int layer, float before,
                                 float after) const {
  int state = _layers[layer].current;
  float length = ClipLength(layer, state);
  float n0 = before / length, n1 = after / length;
  // Without looping the time is held at the end, where n1 is 1, so a later exit time is lowered to
  // 1 or it would never be reached.
  if (!_data->Layers()[layer].states[state].loop) return n1 >= std::min(t.exitTime, 1.0f);
  // From 1 up, the exit time is a single moment: 2.5 is crossed once, halfway through the third
  // pass. If the conditions fail in that step, the chance does not return until the state's time
  // is set back.
  if (t.exitTime >= 1) return n0 < t.exitTime && n1 >= t.exitTime;
  // Below 1 the exit time comes round in each pass. With 0.75, a step from 1.7 to 1.8 raises the
  // count from 1 to 2, so it is reached.
  return PointsUpTo(n1, t.exitTime) > PointsUpTo(n0, t.exitTime);
}

void AnimController::Enter(int layer, const AnimControllerData::Transition& t) {
  // Uses up the triggers this transition tests and leaves others set. The layers share _values, so
  // a later layer no longer sees them in the same Evaluate.
  for (const auto& c : t.conditions)
    if (_data->Parameters()[c.parameter].type == AnimParameterType::Trigger) _values[c.parameter] = 0;
  LayerRun& r = _layers[layer];
  if (t.duration <= 0) {
    r.current = t.to;
    r.time = StartTime(layer, t.to);
    r.next = -1;
  } else {
    r.next = t.to;
    r.nextTime = StartTime(layer, t.to);
    r.fade = 0;
    r.fadeDuration = t.duration;
  }
}

void AnimController::CollectEvents(int layer, int state, float from, float to) {
  const auto& s = _data->Layers()[layer].states[state];
  if (s.clip) s.clip->EventsBetween(from, to, s.loop, _events);
}

void AnimController::Evaluate(float dt) {
  if (!_data) return;
  float step = std::max(0.0f, dt * speed);
  _events.clear();
  const auto& layers = _data->Layers();
  for (size_t li = 0; li < _layers.size(); ++li) {
    LayerRun& r = _layers[li];
    if (r.current < 0) continue;
    const auto& layer = layers[li];
    int l = static_cast<int>(li);
    auto advance = [&](int state, float& time) {
      const auto& s = layer.states[state];
      float before = time;
      time += step * std::max(0.0f, s.speed);
      if (!s.loop) time = std::min(time, ClipLength(l, state));
      CollectEvents(l, state, before, time);
      return before;
    };
    float before = advance(r.current, r.time);
    if (r.next >= 0) {
      // Both states run and fire events during a fade. The fade itself grows by step, without
      // either state's own speed.
      advance(r.next, r.nextTime);
      r.fade += step;
      if (r.fade >= r.fadeDuration) {
        r.current = r.next;
        r.time = r.nextTime;
        r.next = -1;
      }
      // Transitions are not tested while fading, nor in the step that completes the fade.
      continue;
    }
    const AnimControllerData::Transition* fired = nullptr;
    // Pass 0 tries transitions without a source state, pass 1 those leaving the current state;
    // within a pass the first match in the list wins. Pass 0 skips a transition into the current
    // state, which would otherwise restart it for as long as its conditions hold.
    for (int pass = 0; pass < 2 && !fired; ++pass)
      for (const auto& t : layer.transitions) {
        bool applies = pass == 0 ? (t.from < 0 && t.to != r.current) : t.from == r.current;
        if (!applies || !ConditionsHold(t)) continue;
        if (t.exitTime >= 0 && !ExitReached(t, l, before, r.time)) continue;
        fired = &t;
        break;
      }
    if (fired) Enter(l, *fired);
  }

  // Pose: the base layer writes every bound channel; later layers override what they animate.
  _pose = _binding.Rest();
  for (size_t li = 0; li < _layers.size(); ++li) {
    const LayerRun& r = _layers[li];
    if (r.current < 0) continue;
    const auto& layer = layers[li];
    bool base = li == 0;
    _mask.assign(_binding.ChannelCount(), 0);
    AnimBinding::Mask* mask = base ? nullptr : &_mask;
    auto sample = [&](int state, float time, AnimBinding::Pose& into) {
      const auto& s = layer.states[state];
      if (s.clip) _binding.Sample(*s.clip, Wrap(time, s.clip->Length(), s.loop), into, mask);
    };
    // An upper layer starts from the pose below it, so a channel that only one of two fading
    // states animates moves to or from what the lower layers show. In the base layer it moves to
    // or from its rest value.
    _layerPose = base ? _binding.Rest() : _pose;
    sample(r.current, r.time, _layerPose);
    if (r.next >= 0) {
      _scratch = base ? _binding.Rest() : _pose;
      sample(r.next, r.nextTime, _scratch);
      // Needs no mask, since channels that neither state animates are equal in both poses. A fade
      // of 0.25 seconds that has run for 0.1 weighs the new state at 0.4.
      _binding.Blend(_layerPose, _scratch, r.fadeDuration > 0 ? r.fade / r.fadeDuration : 1.0f);
    }
    // The base layer replaces the whole pose and its weight is not used. Above it only masked
    // channels move: weight 0.5 takes a position from 2 to 3 where the layer has 4.
    _binding.Blend(_pose, _layerPose, base ? 1.0f : layer.weight, mask);
  }
  _binding.Apply(_pose);
  _posed.Invoke();

  if (_events.empty()) return;
  // Receivers may switch controllers or destroy the object: deliver copies, and stop if gone.
  std::vector<std::pair<std::string, MessageArg>> events;
  for (const AnimEvent* e : _events) events.emplace_back(e->function, e->arg);
  auto life = Life();
  for (const auto& [function, arg] : events) {
    // A receiver that deactivates the object ends the delivery, and the remaining events are
    // dropped.
    if (life.expired() || !Object().ActiveInHierarchy()) break;
    Object().SendMessage(function, arg);
  }
}

}  // namespace shardshot
