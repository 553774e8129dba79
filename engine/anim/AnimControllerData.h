#pragma once
// The definition of an animation state machine, shared by every AnimController that uses it.
//
// In JSON (content/anim/controllers/<name>.json):
//   { "parameters": [ { "name": "Run", "type": "Bool" }, { "name": "Shoot", "type": "Trigger" },
//                     { "name": "Offset", "type": "Float", "value": 0 } ],
//     "floatDefaults": { "alpha": 1 },
//     "layers": [ { "name": "Base", "defaultState": "Idle",
//       "states": [ { "name": "Idle", "clip": "player/Idle" },
//                   { "name": "Shoot", "clip": "player/Shoot", "loop": false, "speed": 1.5 } ],
//       "transitions": [
//         { "from": "Idle", "to": "Shoot", "conditions": [ { "parameter": "Shoot" } ] },
//         { "from": "Shoot", "to": "Idle", "exitTime": 0.9, "duration": 0.1 },
//         { "from": "Any", "to": "Idle", "conditions": [ { "parameter": "Speed", "mode": "Less", "threshold": 0.1 } ] } ] } ] }
// A transition fires when all its conditions hold and, if it has an exit time, when the state's
// normalised time reaches it. Transitions from "Any" are tried first, then the state's own, in
// the order written. The layers after the first override the channels their clips animate.
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimClip.h"
#include "engine/core/Fields.h"

namespace shardshot {

enum class AnimParameterType { Trigger, Bool, Float };
template <>
struct EnumNames<AnimParameterType> {
  static constexpr std::array names{"Trigger", "Bool", "Float"};
};

enum class AnimConditionMode { If, IfNot, Greater, Less };
template <>
struct EnumNames<AnimConditionMode> {
  static constexpr std::array names{"If", "IfNot", "Greater", "Less"};
};

struct AnimParameterData {
  std::string name;
  AnimParameterType type = AnimParameterType::Trigger;
  float value = 0;  // start value of a Float
  void Describe(Fields& f);
};

struct AnimStateData {
  std::string name;
  std::string clip;  // a clip name ("enemy/Walk"); empty for a state that animates nothing
  float speed = 1;
  bool loop = true;
  std::string offsetParameter;  // a Float read on entry as the start point, in clip lengths
  void Describe(Fields& f);
};

struct AnimConditionData {
  std::string parameter;
  AnimConditionMode mode = AnimConditionMode::If;
  float threshold = 0;
  void Describe(Fields& f);
};

struct AnimTransitionData {
  std::string from;  // a state name or "Any"
  std::string to;
  std::vector<AnimConditionData> conditions;
  float exitTime = -1;  // normalised time; negative: none
  float duration = 0;   // crossfade seconds
  void Describe(Fields& f);
};

struct AnimLayerData {
  std::string name;
  float weight = 1;
  std::string defaultState;
  std::vector<AnimStateData> states;
  std::vector<AnimTransitionData> transitions;
  void Describe(Fields& f);
};

/// The checked, indexed form the controllers run on.
class AnimControllerData {
 public:
  struct Condition {
    int parameter;
    AnimConditionMode mode;
    float threshold;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<Condition> conditions;
    float exitTime;
    float duration;
  };
  struct State {
    std::string name;
    int hash;
    std::shared_ptr<const AnimClip> clip;
    float speed;
    bool loop;
    int offsetParameter;  // -1: none
  };
  struct Layer {
    std::string name;
    float weight;
    int defaultState;
    std::vector<State> states;
    std::vector<Transition> transitions;
  };
  struct Parameter {
    std::string name;
    int hash;
    AnimParameterType type;
    float value;
  };

  /// The id of a parameter or state name (what AnimController::StringToHash gives).
  static int Hash(std::string_view name);

  using ClipLoader = std::function<std::shared_ptr<const AnimClip>(const std::string& name)>;
  /// Reads and checks a definition; faults go to `errors` under `file`. Null when unusable.
  static std::shared_ptr<AnimControllerData> FromJson(const nlohmann::json& j, const std::string& file,
                                                      ContentErrors& errors, const ClipLoader& loadClip);

  const std::vector<Parameter>& Parameters() const { return _parameters; }
  const std::vector<Layer>& Layers() const { return _layers; }
  /// Rest values of animated float channels that the definition names.
  const std::vector<std::pair<std::string, float>>& FloatDefaults() const { return _floatDefaults; }
  /// Index of the parameter with this id, or -1.
  int FindParameter(int hash) const;
  /// Index of the state with this id in a layer, or -1.
  int FindState(int layer, int hash) const;

 private:
  std::vector<Parameter> _parameters;
  std::vector<Layer> _layers;
  std::vector<std::pair<std::string, float>> _floatDefaults;
};

}  // namespace shardshot
