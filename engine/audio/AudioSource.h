#pragma once
// A sound emitter on a scene object. Play starts its clip from the beginning (replacing the
// clip's earlier play); one-shots overlap freely with each other and with the clip. The source
// needs the engine's AudioModule; without one it stays silent.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace shardshot {

class AudioSource : public Component {
  SHARDSHOT_COMPONENT(AudioSource)

 public:
  /// Authored fields: clip (a sound bank name), volume, loop, playOnAwake.
  void Describe(Fields& fields) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
  const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
  /// Volume in [0, 1] (clamped); applies at once to everything the source is playing.
  void SetVolume(float volume);
  float Volume() const { return _volume; }
  /// Whether Play's clip starts over when it ends; applies to a clip already playing.
  void SetLoop(bool loop);
  bool Loop() const { return _loop; }
  /// Whether the clip starts by itself when the source is enabled (on by default).
  void SetPlayOnAwake(bool play) { _playOnAwake = play; }
  bool PlayOnAwake() const { return _playOnAwake; }

  /// Starts the clip from its beginning; the clip's earlier play stops, one-shots go on.
  void Play();
  /// Silences everything the source plays: the clip and every one-shot.
  void Stop();
  /// True while the clip or any one-shot of this source is still sounding.
  bool IsPlaying() const;
  /// Plays `clip` once at volume × `volumeScale`, on top of whatever already sounds.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);

 private:
  bool ReadyToPlay(const char* what, const AudioClip* clip) const;

  std::string _clipName;
  std::shared_ptr<const AudioClip> _clip;
  float _volume = 1;
  bool _loop = false;
  bool _playOnAwake = true;

  std::shared_ptr<Mixer> _mixer;
  Mixer::SourceId _source = 0;
  Mixer::VoiceId _voice = 0;  // the clip started by Play
};

}  // namespace shardshot
