#pragma once
// Plays one default clip on its object and fires the clip's events, without a state machine
// (a finale's kicking leg). Play() starts the clip from its beginning.
#include <memory>
#include <string>

#include "engine/anim/AnimBinding.h"
#include "engine/core/Component.h"

namespace shardshot {

class AnimClipPlayer : public Component {
  SHARDSHOT_COMPONENT(AnimClipPlayer)
 public:
  std::string clip;  // authored: the default clip's name
  bool playAutomatically = false;
  bool loop = false;
  float speed = 1;

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  /// Uses this clip as the default one (stops playback).
  void SetClip(std::shared_ptr<const AnimClip> clip);
  const AnimClip* Clip() const { return _clip.get(); }
  /// Plays the default clip from its beginning (posed from the next update on).
  void Play();
  /// Stops where it is; the pose stays.
  void Stop() { _playing = false; }
  bool IsPlaying() const { return _playing; }
  /// Seconds into the clip.
  float PlaybackTime() const { return _time; }
  /// Advances by `dt` seconds (before the speed), poses, then fires events.
  void Evaluate(float dt);

 private:
  std::shared_ptr<const AnimClip> _clip;
  AnimBinding _binding;
  AnimBinding::Pose _pose;
  std::vector<const AnimEvent*> _events;
  bool _playing = false;
  float _time = 0;
};

}  // namespace shardshot
