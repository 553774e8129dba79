#pragma once
// A keyframed clip: local positions, rotations and scales of objects found by relative path, and
// named float channels ("alpha", "fill") that components read back from their animator. Events
// placed on the clip call a named operation on the animated object's components.
//
// In JSON (content/anim/clips/<name>.json):
//   { "length": 1.0,
//     "channels": [
//       { "path": "Hips/LeftUpperLeg", "rotation": [[0, [30, 0, 0]], [0.5, [-30, 0, 0]]] },
//       { "path": "Hips", "position": [[0, [0, 0.9, 0]], [0.25, [0, 0.95, 0]]] },
//       { "path": "", "scale": [[0, [1, 1, 1]], [0.2, [1.2, 1.2, 1.2]]] },
//       { "float": "alpha", "keys": [[0, 0], [0.2, 1]] } ],
//     "events": [ { "time": 0.5, "function": "Shake" }, { "time": 0.9, "function": "Say", "string": "hi" } ] }
// Keys are [time, value]; rotations are Euler degrees. "length" defaults to the last key's time.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace shardshot {

enum class ChannelProperty { Position, Rotation, Scale, Float };

struct AnimChannel {
  std::string path;       // from the animated object; "" is the object itself
  ChannelProperty property = ChannelProperty::Position;
  std::string floatName;  // for Float channels
  std::vector<float> times;  // ascending
  std::vector<Vec3> vectors;  // Position and Scale keys
  std::vector<Quat> rotations;  // Rotation keys
  std::vector<float> floats;  // Float keys

  Vec3 SampleVector(float t) const;
  Quat SampleRotation(float t) const;
  float SampleFloat(float t) const;
};

struct AnimEvent {
  float time = 0;
  std::string function;
  MessageArg arg;
};

class AnimClip {
 public:
  /// Reads a clip; faults go to `errors` under `file`. Returns null when the clip is unusable.
  static std::shared_ptr<AnimClip> FromJson(const nlohmann::json& j, const std::string& file,
                                            ContentErrors& errors);

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  float Length() const { return _length; }
  const std::vector<AnimChannel>& Channels() const { return _channels; }
  const std::vector<AnimEvent>& Events() const { return _events; }

  /// Adds to `out` the events met while playback moves from `from` to `to` (clip seconds, counted
  /// on across loops, to >= from): each event once per pass of the clip.
  void EventsBetween(float from, float to, bool loop, std::vector<const AnimEvent*>& out) const;

 private:
  std::string _name;
  float _length = 0;
  std::vector<AnimChannel> _channels;
  std::vector<AnimEvent> _events;  // by time
};

}  // namespace shardshot
