/*
 * Moves a time through one clip and, on each step, collects the events passed, poses the object
 * and then sends the events. SetClip has to run before Play, since it binds the clip's channels;
 * Play only resets the time, and Evaluate does the work. In a looping clip the time keeps counting
 * up, and only the sampling wraps it.
 */
#include "engine/anim/AnimClipPlayer.h"

#include <cmath>

#include "engine/anim/AnimLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace shardshot {

void AnimClipPlayer::Describe(Fields& f) {
  f("clip", clip);
  f("playAutomatically", playAutomatically);
  f("loop", loop);
  f("speed", speed, Between(0, 100));
}

void AnimClipPlayer::Awake() {
  // A clip already given to SetClip wins over the authored name.
  if (_clip || clip.empty()) return;
  auto loaded = AnimLibrary::Clip(clip);
  if (!loaded) Log::Error("AnimClipPlayer on '{}': clip '{}' could not be loaded", Object().Name(), clip);
  SetClip(std::move(loaded));
}

void AnimClipPlayer::Start() {
  if (playAutomatically) Play();
}

void AnimClipPlayer::Update() { Evaluate(shardshot::Time::Get().deltaTime); }

void AnimClipPlayer::SetClip(std::shared_ptr<const AnimClip> c) {
  if (_clip) _binding.Apply(_binding.Rest());
  _clip = std::move(c);
  _playing = false;
  _time = 0;
  std::vector<const AnimClip*> clips;
  if (_clip) clips.push_back(_clip.get());
  _binding.Bind(GetTransform(), clips);
}

void AnimClipPlayer::Play() {
  if (!_clip) {
    Log::Warning("AnimClipPlayer on '{}': no clip to play", Object().Name());
    return;
  }
  _playing = true;
  _time = 0;
}

void AnimClipPlayer::Evaluate(float dt) {
  if (!_playing || !_clip) return;
  float before = _time;
  _time += std::max(0.0f, dt * speed);
  float length = _clip->Length();
  bool finished = !loop && _time >= length;
  if (finished) _time = length;
  _events.clear();
  _clip->EventsBetween(before, _time, loop, _events);
  _pose = _binding.Rest();
  float t = loop ? std::fmod(_time, length) : _time;
  _binding.Sample(*_clip, t, _pose);
  _binding.Apply(_pose);
  // Cleared before the events go out, so a receiver that calls Play() is not stopped again by this
  // step.
  if (finished) _playing = false;
  std::vector<std::pair<std::string, MessageArg>> events;
  // Copies, because a receiver may call SetClip and free the clip that _events points into.
  for (const AnimEvent* e : _events) events.emplace_back(e->function, e->arg);
  auto life = Life();
  for (const auto& [function, arg] : events) {
    if (life.expired()) break;
    Object().SendMessage(function, arg);
  }
}

}  // namespace shardshot
