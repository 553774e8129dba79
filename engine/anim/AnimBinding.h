#pragma once
// Connects the channels of a set of clips to the transforms (found by relative path) and named
// float channels of an animated object, remembers their rest values, and blends sampled poses.
// Every bound channel is written each time a pose is applied: where no clip animates it, it
// goes back to its rest value.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimClip.h"
#include "engine/core/Ref.h"

namespace shardshot {

class Transform;

class AnimBinding {
 public:
  /// One value per bound channel: a position, scale or float in xyz / x, a rotation as xyzw.
  using Pose = std::vector<Vec4>;
  /// Which channels a sample touched.
  using Mask = std::vector<uint8_t>;

  /// Binds every channel of `clips` under `root`; a path that leads nowhere is logged once.
  void Bind(Transform& root, const std::vector<const AnimClip*>& clips,
            const std::vector<std::pair<std::string, float>>& floatDefaults = {});
  size_t ChannelCount() const { return _slots.size(); }

  /// The rest pose (what the transforms held when bound).
  const Pose& Rest() const { return _rest; }
  /// Writes `clip` at time `t` into the channels it animates; marks them in `mask` if given.
  void Sample(const AnimClip& clip, float t, Pose& pose, Mask* mask = nullptr) const;
  /// Moves `pose` toward `other` by `w` (on the masked channels only, if a mask is given).
  void Blend(Pose& pose, const Pose& other, float w, const Mask* mask = nullptr) const;
  /// Writes the pose to the transforms and the float channels.
  void Apply(const Pose& pose);
  /// The float channel's value as last applied, or `fallback` if no clip animates it.
  float Float(std::string_view name, float fallback) const;

 private:
  struct Slot {
    Ref<Transform> target;  // empty for float channels
    ChannelProperty property;
    std::string floatName;
  };
  const std::vector<int>* SlotsOf(const AnimClip& clip) const;

  std::vector<Slot> _slots;
  Pose _rest;
  std::vector<std::pair<const AnimClip*, std::vector<int>>> _clipSlots;  // clip channel -> slot (-1: unbound)
  std::vector<float> _floats;  // applied float values, by slot
};

}  // namespace shardshot
