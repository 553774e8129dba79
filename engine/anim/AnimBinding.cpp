/*
 * Gives the animated properties of a set of clips one shared slot numbering, so that poses sampled
 * from different clips can be mixed index by index. Bind resolves channel paths to transforms once
 * and records the values found there as the rest pose. After that, Sample fills a pose from a
 * clip, Blend mixes two poses, and Apply writes the result to the scene or, for floats, to a table
 * that Float reads. Poses and masks are indexed by slot, so they must cover every slot and are out
 * of date after another Bind.
 */
#include "engine/anim/AnimBinding.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace shardshot {

void AnimBinding::Bind(Transform& root, const std::vector<const AnimClip*>& clips,
                       const std::vector<std::pair<std::string, float>>& floatDefaults) {
  _slots.clear();
  _rest.clear();
  _clipSlots.clear();
  // Clips that animate the same property of the same transform get the same slot. Float channels
  // have a null target, so only their name tells them apart.
  auto findSlot = [&](Transform* t, ChannelProperty p, const std::string& name) {
    for (size_t i = 0; i < _slots.size(); ++i)
      if (_slots[i].property == p && _slots[i].target.RawUnchecked() == t && _slots[i].floatName == name)
        return static_cast<int>(i);
    return -1;
  };
  for (const AnimClip* clip : clips) {
    bool known = false;
    for (const auto& cs : _clipSlots) known = known || cs.first == clip;
    if (known) continue;
    std::vector<int> slots;
    for (const AnimChannel& ch : clip->Channels()) {
      Transform* target = nullptr;
      if (ch.property != ChannelProperty::Float) {
        target = root.Find(ch.path);
        if (!target) {
          // The -1 keeps the slot list parallel to the clip's channels, which Sample walks by
          // index.
          Log::Warning("Animation '{}' on '{}': no object at '{}'", clip->Name(), root.PathFromRoot(), ch.path);
          slots.push_back(-1);
          continue;
        }
      }
      int slot = findSlot(target, ch.property, ch.floatName);
      if (slot < 0) {
        slot = static_cast<int>(_slots.size());
        Vec4 rest{0};
        switch (ch.property) {
          case ChannelProperty::Position: rest = Vec4(target->LocalPosition(), 0); break;
          case ChannelProperty::Scale: rest = Vec4(target->LocalScale(), 0); break;
          case ChannelProperty::Rotation: {
            const Quat& q = target->LocalRotation();
            rest = Vec4(q.x, q.y, q.z, q.w);
            break;
          }
          case ChannelProperty::Float:
            // A float without a default rests at 0; if a name is listed twice, the later value
            // wins.
            for (const auto& [name, value] : floatDefaults)
              if (name == ch.floatName) rest.x = value;
            break;
        }
        _slots.push_back({target ? target->Object().GetTransformRef() : Ref<Transform>(), ch.property, ch.floatName});
        _rest.push_back(rest);
      }
      slots.push_back(slot);
    }
    _clipSlots.emplace_back(clip, std::move(slots));
  }
  _floats.assign(_slots.size(), 0.0f);
  for (size_t i = 0; i < _slots.size(); ++i) _floats[i] = _rest[i].x;
}

// Clips are matched by address, so an equal copy of a bound clip is not found.
const std::vector<int>* AnimBinding::SlotsOf(const AnimClip& clip) const {
  for (const auto& cs : _clipSlots)
    if (cs.first == &clip) return &cs.second;
  return nullptr;
}

void AnimBinding::Sample(const AnimClip& clip, float t, Pose& pose, Mask* mask) const {
  const std::vector<int>* slots = SlotsOf(clip);
  if (!slots) return;
  const auto& channels = clip.Channels();
  for (size_t i = 0; i < channels.size(); ++i) {
    int s = (*slots)[i];
    if (s < 0) continue;
    const AnimChannel& ch = channels[i];
    switch (ch.property) {
      case ChannelProperty::Position:
      case ChannelProperty::Scale: pose[s] = Vec4(ch.SampleVector(t), 0); break;
      case ChannelProperty::Rotation: {
        Quat q = ch.SampleRotation(t);
        pose[s] = Vec4(q.x, q.y, q.z, q.w);
        break;
      }
      case ChannelProperty::Float: pose[s] = Vec4(ch.SampleFloat(t), 0, 0, 0); break;
    }
    // Marks are only set here, never cleared, so a reused mask keeps those of earlier samples.
    if (mask) (*mask)[s] = 1;
  }
}

void AnimBinding::Blend(Pose& pose, const Pose& other, float w, const Mask* mask) const {
  if (w <= 0) return;
  for (size_t s = 0; s < _slots.size(); ++s) {
    if (mask && !(*mask)[s]) continue;
    if (w >= 1) {
      pose[s] = other[s];
    } else if (_slots[s].property == ChannelProperty::Rotation) {
      // The constructor takes w first, while a slot stores x, y, z, w.
      Quat a(pose[s].w, pose[s].x, pose[s].y, pose[s].z);
      Quat b(other[s].w, other[s].x, other[s].y, other[s].z);
      // b and -b are the same rotation; the sign with a non-negative dot product gives the shorter
      // arc.
      Quat q = glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, w);
      pose[s] = Vec4(q.x, q.y, q.z, q.w);
    } else {
      // For example, 2 and 6 at weight 0.25 give 3.
      pose[s] = glm::mix(pose[s], other[s], w);
    }
  }
}

void AnimBinding::Apply(const Pose& pose) {
  for (size_t s = 0; s < _slots.size(); ++s) {
    const Slot& slot = _slots[s];
    const Vec4& v = pose[s];
    // Floats are handled before the target check, since their null target would make it skip them.
    if (slot.property == ChannelProperty::Float) {
      _floats[s] = v.x;
      continue;
    }
    Transform* t = slot.target.Get();
    if (!t) continue;
    switch (slot.property) {
      case ChannelProperty::Position: t->SetLocalPosition(Vec3(v)); break;
      case ChannelProperty::Scale: t->SetLocalScale(Vec3(v)); break;
      case ChannelProperty::Rotation: t->SetLocalRotation(Quat(v.w, v.x, v.y, v.z)); break;
      case ChannelProperty::Float: break;
    }
  }
}

// Until the first Apply this returns the rest value; the fallback is only for names that no bound
// clip animates.
float AnimBinding::Float(std::string_view name, float fallback) const {
  for (size_t s = 0; s < _slots.size(); ++s)
    if (_slots[s].property == ChannelProperty::Float && _slots[s].floatName == name) return _floats[s];
  return fallback;
}

}  // namespace shardshot
