#pragma once
// The mixer sums every sounding voice into interleaved stereo float output at 44,100 Hz. The
// sound device pulls it from its own thread while the game starts and stops voices from the main
// thread; one lock guards the voices. Sums stay within [-1, 1]: levels up to the knee pass
// untouched, louder ones bend smoothly toward full scale.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace shardshot {

class Mixer {
 public:
  using SourceId = uint32_t;
  using VoiceId = uint64_t;

  static constexpr int kChannels = 2;
  /// At most this many voices sound at once; a new one replaces the oldest one-shot.
  static constexpr int kMaxVoices = 32;
  /// A stopped voice fades out over this many frames instead of clicking.
  static constexpr int kStopFadeFrames = 128;
  /// Output levels up to this pass unchanged; the soft limiter works above it.
  static constexpr float kLimiterKnee = 0.8f;

  Mixer();

  /// A new source: a group of voices that share a volume and stop together.
  SourceId AddSource();
  /// Stops the source's voices and forgets it.
  void RemoveSource(SourceId source);
  /// The volume of every voice of the source, now and later.
  void SetSourceVolume(SourceId source, float volume);

  /// Starts `clip` from its beginning on `source`, scaled by `gain`; returns the voice.
  VoiceId Start(SourceId source, std::shared_ptr<const AudioClip> clip, float gain, bool loop);
  /// Fades the voice out; it stops counting as sounding at once.
  void Stop(VoiceId voice);
  /// Stops every voice of the source.
  void StopSource(SourceId source);
  /// Turns looping of a sounding voice on or off.
  void SetLoop(VoiceId voice, bool loop);

  /// True while the voice sounds and was not stopped.
  bool IsSounding(VoiceId voice) const;
  /// True while any voice of the source sounds and was not stopped.
  bool IsSourceSounding(SourceId source) const;
  /// Names of the clips of every sounding voice, oldest first.
  std::vector<std::string> SoundingClipNames() const;
  int SoundingVoiceCount() const;

  /// Scales the whole output.
  void SetMasterVolume(float volume);
  float MasterVolume() const;

  /// Mixes the next `frames` frames into `out` (2 × frames floats, overwritten). Called by the
  /// sound device's thread, by the null device each frame, or by hand in tests.
  void Render(float* out, int frames);
  /// Moves every voice on by `frames` frames exactly as Render would, without making any
  /// samples: for an output nobody hears. Voices end, fade and loop at the same frames.
  void Advance(int frames);
  /// Frames rendered or advanced since the mixer was made.
  uint64_t RenderedFrames() const;
  /// Voices still in the mix, the fading ones included.
  int VoiceCount() const;

 private:
  struct Voice {
    VoiceId id;
    SourceId source;
    std::shared_ptr<const AudioClip> clip;
    float gain;
    float sourceVolume;
    bool loop;
    size_t position = 0;
    int fadeLeft = -1;  // frames of the stop fade still to play; -1 while not stopping
  };

  bool MixVoice(Voice& voice, float* out, int frames) const;
  static bool AdvanceVoice(Voice& voice, int frames);
  /// Runs `step` on every voice (lock held), dropping those it reports finished.
  template <typename Step>
  void StepVoices(int frames, Step step);
  float VolumeOf(SourceId source) const;

  mutable std::mutex _mutex;
  std::vector<Voice> _voices;  // in start order
  std::vector<std::pair<SourceId, float>> _sources;
  SourceId _nextSource = 1;
  VoiceId _nextVoice = 1;
  float _master = 1;
  uint64_t _renderedFrames = 0;
};

}  // namespace shardshot
