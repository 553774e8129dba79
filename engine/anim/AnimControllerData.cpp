/*
 * Turns an authored animation state machine from JSON into the indexed form that controllers run
 * on. The Describe methods bind the JSON fields to plain structs. FromJson then builds parameters
 * first, and each layer's states before its transitions, because later parts refer to earlier ones
 * by index. Faults are gathered in one list so that an author sees many at once, and a definition
 * with a fault is never handed out. Names are compared at run time through the ids that Hash
 * gives.
 */
#include "engine/anim/AnimControllerData.h"

#include <set>

namespace shardshot {

void AnimParameterData::Describe(Fields& f) {
  f("name", name);
  f("type", type);
  f("value", value, Between(-1000000, 1000000));
}

void AnimStateData::Describe(Fields& f) {
  f("name", name);
  f("clip", clip);
  f("speed", speed, Between(0, 100));
  f("loop", loop);
  f("offsetParameter", offsetParameter);
}

void AnimConditionData::Describe(Fields& f) {
  f("parameter", parameter);
  f("mode", mode);
  f("threshold", threshold, Between(-1000000, 1000000));
}

void AnimTransitionData::Describe(Fields& f) {
  f("from", from);
  f("to", to);
  f("conditions", conditions);
  // The range starts at -1 so that the default, meaning no exit time, passes.
  f("exitTime", exitTime, Between(-1, 100));
  f("duration", duration, Between(0, 60));
}

void AnimLayerData::Describe(Fields& f) {
  f("name", name);
  f("weight", weight, Between(0, 1));
  f("defaultState", defaultState);
  f("states", states);
  f("transitions", transitions);
}

namespace {
// The definition as written, where states and parameters still refer to each other by name.
struct Authored {
  std::vector<AnimParameterData> parameters;
  std::vector<AnimLayerData> layers;
  void Describe(Fields& f) {
    f("parameters", parameters);
    f("layers", layers);
  }
};
}  // namespace

int AnimControllerData::Hash(std::string_view name) {
  // FNV-1a: stable across runs, so ids can be kept in statics.
  uint32_t h = 2166136261u;
  for (char c : name) {
    // The cast keeps ids the same whether char is signed or not, which matters for bytes above
    // 127.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  // Ids use all 32 bits and can be negative: an empty name gives -2128831035. Only the result of a
  // Find call, not an id's sign, tells whether something exists.
  return static_cast<int>(h);
}

int AnimControllerData::FindParameter(int hash) const {
  for (size_t i = 0; i < _parameters.size(); ++i)
    if (_parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimControllerData::FindState(int layer, int hash) const {
  // The layer may come straight from a caller, so an index out of range counts as not found.
  if (layer < 0 || layer >= static_cast<int>(_layers.size())) return -1;
  const auto& states = _layers[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimControllerData> AnimControllerData::FromJson(const nlohmann::json& j, const std::string& file,
                                                                 ContentErrors& errors, const ClipLoader& loadClip) {
  // The list may already hold faults from the caller, so success is judged by growth from this
  // size, not by emptiness.
  size_t before = errors.Size();
  if (!j.is_object()) {
    errors.Add(file, "", "expected an object with \"parameters\" and \"layers\"");
    return nullptr;
  }
  Authored a;
  Fields f(j, file, "", errors);
  a.Describe(f);
  // The keys here are channel names chosen by the content, so no fixed field can describe them.
  // They are read by hand below, and Finish is told of the key.
  auto floats = j.find("floatDefaults");
  f.Finish({"floatDefaults"});
  // Stops before names are resolved, since fields that failed to read would only cause misleading
  // follow-up faults.
  if (errors.Size() != before) return nullptr;

  auto data = std::make_shared<AnimControllerData>();
  if (floats != j.end()) {
    if (!floats->is_object()) {
      errors.Add(file, "floatDefaults", "expected an object of channel names and numbers");
    } else {
      for (const auto& [name, value] : floats->items()) {
        if (!value.is_number()) errors.Add(file, "floatDefaults." + name, "expected a number");
        else data->_floatDefaults.emplace_back(name, value.get<float>());
      }
    }
  }
  std::set<std::string> names;
  for (size_t i = 0; i < a.parameters.size(); ++i) {
    const auto& p = a.parameters[i];
    std::string at = "parameters[" + std::to_string(i) + "]";
    if (p.name.empty()) errors.Add(file, at + ".name", "a parameter needs a name");
    else if (!names.insert(p.name).second) errors.Add(file, at + ".name", "parameter '" + p.name + "' is declared twice");
    // A faulty parameter is still added, which keeps positions equal to those in the file and lets
    // references to it resolve without further faults. Triggers and bools start at 0 whatever
    // value was written.
    data->_parameters.push_back({p.name, Hash(p.name), p.type, p.type == AnimParameterType::Float ? p.value : 0.0f});
  }
  // Usable only once the parameter list is complete, as the indices it returns are kept in states
  // and conditions.
  auto parameterIndex = [&](const std::string& name, const std::string& at) {
    int index = data->FindParameter(Hash(name));
    if (index < 0) errors.Add(file, at, "no parameter named '" + name + "'");
    return index;
  };

  if (a.layers.empty()) errors.Add(file, "layers", "a controller needs at least one layer");
  for (size_t li = 0; li < a.layers.size(); ++li) {
    const AnimLayerData& al = a.layers[li];
    std::string lp = "layers[" + std::to_string(li) + "]";
    Layer layer{al.name, al.weight, 0, {}, {}};
    std::set<std::string> stateNames;
    for (size_t si = 0; si < al.states.size(); ++si) {
      const AnimStateData& as = al.states[si];
      std::string sp = lp + ".states[" + std::to_string(si) + "]";
      if (as.name.empty()) errors.Add(file, sp + ".name", "a state needs a name");
      else if (!stateNames.insert(as.name).second)
        errors.Add(file, sp + ".name", "state '" + as.name + "' is declared twice");
      State s{as.name, Hash(as.name), nullptr, as.speed, as.loop, -1};
      // An empty clip name is allowed and leaves the pointer null, so users of a state must check
      // its clip.
      if (!as.clip.empty()) {
        s.clip = loadClip(as.clip);
        if (!s.clip) errors.Add(file, sp + ".clip", "clip '" + as.clip + "' could not be loaded");
      }
      if (!as.offsetParameter.empty()) {
        s.offsetParameter = parameterIndex(as.offsetParameter, sp + ".offsetParameter");
        if (s.offsetParameter >= 0 && data->_parameters[s.offsetParameter].type != AnimParameterType::Float)
          errors.Add(file, sp + ".offsetParameter", "'" + as.offsetParameter + "' is not a Float");
      }
      layer.states.push_back(std::move(s));
    }
    if (layer.states.empty()) errors.Add(file, lp + ".states", "a layer needs at least one state");
    // Searches this layer only, so a transition cannot lead into another layer. The layer is
    // captured by reference and must not be moved away until its transitions are done.
    auto stateIndex = [&](const std::string& name, const std::string& at) {
      for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
      errors.Add(file, at, "no state named '" + name + "' in this layer");
      return -1;
    };
    // Without a default the index stays 0, the first state written.
    if (!al.defaultState.empty()) layer.defaultState = stateIndex(al.defaultState, lp + ".defaultState");
    for (size_t ti = 0; ti < al.transitions.size(); ++ti) {
      const AnimTransitionData& at = al.transitions[ti];
      std::string tp = lp + ".transitions[" + std::to_string(ti) + "]";
      Transition t{-1, -1, {}, at.exitTime, at.duration};
      // "Any" keeps -1. An unknown name also yields -1 but records a fault, so the definition is
      // rejected and the two cannot be confused.
      if (at.from != "Any") t.from = stateIndex(at.from, tp + ".from");
      t.to = stateIndex(at.to, tp + ".to");
      if (at.duration < 0) errors.Add(file, tp + ".duration", "a crossfade cannot be negative");
      // With neither, nothing would hold the transition back. An exit time of 0 counts as one;
      // only negative values mean none.
      if (at.conditions.empty() && at.exitTime < 0)
        errors.Add(file, tp, "a transition needs conditions or an exit time");
      for (size_t ci = 0; ci < at.conditions.size(); ++ci) {
        const AnimConditionData& ac = at.conditions[ci];
        std::string cp = tp + ".conditions[" + std::to_string(ci) + "]";
        int p = parameterIndex(ac.parameter, cp + ".parameter");
        // Without a valid index there is no type to check the mode against.
        if (p < 0) continue;
        AnimParameterType type = data->_parameters[p].type;
        bool numeric = ac.mode == AnimConditionMode::Greater || ac.mode == AnimConditionMode::Less;
        // Greater and Less go with floats, If and IfNot with the rest. Greater on a Bool fails the
        // first test (true against false). IfNot on a Trigger passes it (false against false) and
        // is caught by the second.
        if (numeric != (type == AnimParameterType::Float) ||
            (type == AnimParameterType::Trigger && ac.mode != AnimConditionMode::If))
          errors.Add(file, cp + ".mode",
                     "mode " + std::string(EnumNames<AnimConditionMode>::names[static_cast<int>(ac.mode)]) +
                         " does not suit the " +
                         EnumNames<AnimParameterType>::names[static_cast<int>(type)] + " '" + ac.parameter + "'");
        t.conditions.push_back({p, ac.mode, ac.threshold});
      }
      layer.transitions.push_back(std::move(t));
    }
    data->_layers.push_back(std::move(layer));
  }
  // Faults in clips, states or transitions end up here too, so a non-null result has valid indices
  // throughout.
  if (errors.Size() != before) return nullptr;
  return data;
}

}  // namespace shardshot
