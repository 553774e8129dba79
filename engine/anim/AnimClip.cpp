/*
 * Turns the JSON of a clip into keyed channels and events, and answers two questions during
 * playback: what value a channel has at a time, and which events a stretch of time crosses.
 * FromJson hands a ClipReader the channels first and the events last; the reader reports a fault
 * and reads on, so one load can list several, but a single fault makes the result null. Sampling
 * relies on what the reader enforces: rising key times and one value for each time.
 */
#include "engine/anim/AnimClip.h"

#include <algorithm>
#include <cmath>

namespace shardshot {

namespace {

// The key pair around time t: index of the later key and the blend toward it.
std::pair<size_t, float> Bracket(const std::vector<float>& times, float t) {
  // Covers a single key and times up to the first key; past this line t lies strictly after it.
  if (times.size() < 2 || t <= times.front()) return {0, 0.0f};
  if (t >= times.back()) return {times.size() - 1, 0.0f};
  // The first key later than t. Both ends are handled above, so hi is at least 1 and hi - 1 is
  // valid. With keys at 0, 0.5 and 1, t = 0.75 gives hi = 2 and a blend of 0.25 / 0.5 = 0.5.
  size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  float span = times[hi] - times[hi - 1];
  return {hi, span > 0 ? (t - times[hi - 1]) / span : 1.0f};
}

bool ReadVec3(const nlohmann::json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// Carries the file name and the error list through one load. ok only goes from true to false and
// is tested at the end of FromJson, so a fault need not stop the reading.
struct ClipReader {
  const std::string& file;
  ContentErrors& errors;
  bool ok = true;

  void Fault(const std::string& path, std::string reason) {
    errors.Add(file, path, std::move(reason));
    ok = false;
  }

  // Reads [[time, value], ...] with `readValue` for the value; times must rise.
  template <typename F>
  void Keys(const nlohmann::json& keys, const std::string& path, AnimChannel& ch, F&& readValue) {
    if (!keys.is_array() || keys.empty()) return Fault(path, "expected a list of [time, value] keys");
    for (size_t i = 0; i < keys.size(); ++i) {
      std::string at = path + "[" + std::to_string(i) + "]";
      const auto& k = keys[i];
      if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
        Fault(at, "expected [time, value]");
        continue;
      }
      float t = k[0].get<float>();
      // A bad time is reported and the value still read, so both faults of a key can show up in
      // one load.
      if (t < 0) Fault(at, "key time is negative");
      if (!ch.times.empty() && t <= ch.times.back()) Fault(at, "key times must increase");
      if (!readValue(k[1])) {
        Fault(at, "bad key value");
        continue;
      }
      // readValue has stored the value by now. Adding the time last means a key with a bad value
      // adds neither, and times and values keep matching indices.
      ch.times.push_back(t);
    }
  }

  void Channel(const nlohmann::json& c, const std::string& path, std::vector<AnimChannel>& out) {
    if (!c.is_object()) return Fault(path, "expected an object");
    AnimChannel ch;
    if (auto p = c.find("path"); p != c.end()) {
      if (!p->is_string()) return Fault(path + ".path", "expected a path such as \"Hips/Chest\"");
      ch.path = p->get<std::string>();
    }
    // Counting refuses several kinds as well as none. The branches below test the kinds in turn
    // and would silently take the first of two.
    int kinds = 0;
    for (const char* key : {"position", "rotation", "scale", "float"}) kinds += c.contains(key) ? 1 : 0;
    if (kinds != 1) return Fault(path, "a channel needs exactly one of position, rotation, scale or float");
    for (const auto& [key, value] : c.items())
      if (key != "path" && key != "position" && key != "rotation" && key != "scale" && key != "float" &&
          key != "keys")
        Fault(path + "." + key, "unknown key");
    if (c.contains("position") || c.contains("scale")) {
      bool pos = c.contains("position");
      ch.property = pos ? ChannelProperty::Position : ChannelProperty::Scale;
      Keys(c[pos ? "position" : "scale"], path + (pos ? ".position" : ".scale"), ch, [&](const nlohmann::json& v) {
        Vec3 x;
        if (!ReadVec3(v, x)) return false;
        ch.vectors.push_back(x);
        return true;
      });
    } else if (c.contains("rotation")) {
      ch.property = ChannelProperty::Rotation;
      Keys(c["rotation"], path + ".rotation", ch, [&](const nlohmann::json& v) {
        Vec3 e;
        if (!ReadVec3(v, e)) return false;
        Quat q = math::Euler(e);
        // Neighbouring keys on the same hemisphere, so blends take the short way.
        if (!ch.rotations.empty() && glm::dot(ch.rotations.back(), q) < 0) q = -q;
        ch.rotations.push_back(q);
        return true;
      });
    } else {
      ch.property = ChannelProperty::Float;
      if (!c["float"].is_string() || c["float"].get<std::string>().empty())
        return Fault(path + ".float", "expected the channel's name");
      ch.floatName = c["float"].get<std::string>();
      if (!c.contains("keys")) return Fault(path, "a float channel needs \"keys\"");
      Keys(c["keys"], path + ".keys", ch, [&](const nlohmann::json& v) {
        if (!v.is_number()) return false;
        ch.floats.push_back(v.get<float>());
        return true;
      });
    }
    out.push_back(std::move(ch));
  }

  void Event(const nlohmann::json& e, const std::string& path, float length, std::vector<AnimEvent>& out) {
    if (!e.is_object()) return Fault(path, "expected an object");
    AnimEvent ev;
    auto t = e.find("time");
    if (t == e.end() || !t->is_number()) return Fault(path + ".time", "expected a number of seconds");
    ev.time = t->get<float>();
    // length must be the final clip length, so FromJson settles it before it reads events. Both
    // ends are allowed: in a clip of 1 second, 0 and 1 pass and 1.2 is a fault.
    if (ev.time < 0 || ev.time > length) Fault(path + ".time", "the event lies outside the clip");
    auto f = e.find("function");
    if (f == e.end() || !f->is_string() || f->get<std::string>().empty())
      return Fault(path + ".function", "expected the name of the operation to call");
    ev.function = f->get<std::string>();
    int args = 0;
    for (const auto& [key, value] : e.items()) {
      if (key == "time" || key == "function") continue;
      if (key == "int" && value.is_number_integer()) {
        ev.arg = value.get<int>();
      } else if (key == "float" && value.is_number()) {
        ev.arg = value.get<float>();
      } else if (key == "string" && value.is_string()) {
        ev.arg = value.get<std::string>();
      } else {
        Fault(path + "." + key, "expected one argument: \"int\", \"float\" or \"string\"");
        continue;
      }
      ++args;
    }
    if (args > 1) Fault(path, "an event carries at most one argument");
    out.push_back(std::move(ev));
  }
};

}  // namespace

Vec3 AnimChannel::SampleVector(float t) const {
  auto [i, f] = Bracket(times, t);
  return i == 0 || f == 0 ? vectors[i] : glm::mix(vectors[i - 1], vectors[i], f);
}

Quat AnimChannel::SampleRotation(float t) const {
  auto [i, f] = Bracket(times, t);
  return i == 0 || f == 0 ? rotations[i] : glm::slerp(rotations[i - 1], rotations[i], f);
}

float AnimChannel::SampleFloat(float t) const {
  auto [i, f] = Bracket(times, t);
  return i == 0 || f == 0 ? floats[i] : floats[i - 1] + (floats[i] - floats[i - 1]) * f;
}

void AnimClip::EventsBetween(float from, float to, bool loop, std::vector<const AnimEvent*>& out) const {
  // Written as a negation so that a NaN time returns here too.
  if (_events.empty() || !(to > from) || _length <= 0) return;
  if (!loop) {
    from = std::clamp(from, 0.0f, _length);
    to = std::clamp(to, 0.0f, _length);
    if (!(to > from)) return;
    // The range is half open, so two steps that meet at a time fire its event once. The end of the
    // clip is the exception: no later step gets past the clamping above, so an event at exactly
    // _length is taken now. With length 1, moving from 0.9 to 1.2 is cut to 0.9 to 1 and takes an
    // event at 1.
    bool atEnd = to >= _length;
    for (const AnimEvent& e : _events)
      if (e.time >= from && (e.time < to || (atEnd && e.time <= to))) out.push_back(&e);
    return;
  }
  // Pass k places each event at k * length + time; an event at the very end belongs to the pass
  // it ends, so start one pass early.
  long first = std::max(0L, static_cast<long>(std::floor(from / _length)) - 1);
  long last = static_cast<long>(std::floor(to / _length));
  for (long k = first; k <= last; ++k)
    for (const AnimEvent& e : _events) {
      // With length 1, an event at 1 and a move from 1.0 to 1.1, pass 1 puts the event at 2, but
      // pass 0 puts it at 1.0, inside the range. The step that ended at 1.0 left it out, so it
      // fires once.
      float at = static_cast<float>(k) * _length + e.time;
      if (at >= from && at < to) out.push_back(&e);
    }
}

std::shared_ptr<AnimClip> AnimClip::FromJson(const nlohmann::json& j, const std::string& file,
                                             ContentErrors& errors) {
  ClipReader r{file, errors};
  if (!j.is_object()) {
    r.Fault("", "expected an object with \"channels\"");
    return nullptr;
  }
  auto clip = std::make_shared<AnimClip>();
  for (const auto& [key, value] : j.items())
    if (key != "length" && key != "channels" && key != "events") r.Fault(key, "unknown key");
  if (auto c = j.find("channels"); c != j.end()) {
    if (!c->is_array()) {
      r.Fault("channels", "expected a list");
    } else {
      for (size_t i = 0; i < c->size(); ++i)
        r.Channel((*c)[i], "channels[" + std::to_string(i) + "]", clip->_channels);
    }
  }
  // A clip that moves nothing leaves its object frozen in whatever pose it had.
  if (r.ok && clip->_channels.empty()) r.Fault("channels", "the clip has no channel");
  float lastKey = 0;
  for (const AnimChannel& ch : clip->_channels)
    if (!ch.times.empty()) lastKey = std::max(lastKey, ch.times.back());
  clip->_length = lastKey;
  if (auto l = j.find("length"); l != j.end()) {
    if (!l->is_number() || l->get<float>() <= 0) {
      r.Fault("length", "expected a positive number of seconds");
    } else {
      clip->_length = l->get<float>();
      if (lastKey > clip->_length) r.Fault("length", "a key lies after the end of the clip");
    }
  }
  // Catches keys that all sit at time 0 with no length given. Players divide by the length to wrap
  // and normalize their time.
  if (clip->_length <= 0) r.Fault("length", "the clip has no length: give \"length\" or keys after time 0");
  if (auto e = j.find("events"); e != j.end()) {
    if (!e->is_array()) {
      r.Fault("events", "expected a list");
    } else {
      for (size_t i = 0; i < e->size(); ++i)
        r.Event((*e)[i], "events[" + std::to_string(i) + "]", clip->_length, clip->_events);
    }
  }
  // Events may be written in any order. Sorting lets EventsBetween hand them out by time, and a
  // stable sort keeps the file's order for events at the same time.
  std::stable_sort(clip->_events.begin(), clip->_events.end(),
                   [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  if (!r.ok) return nullptr;
  return clip;
}

}  // namespace shardshot
