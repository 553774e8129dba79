#pragma once
// The silent device of headless runs and of windows without a sound device: nobody listens, so
// each frame it moves the mixer's voices on by exactly the time the frame's real time covers
// without making a single sample. Clips end, fade and loop on time under the simulated clock.
#include "engine/audio/AudioBackend.h"

namespace shardshot {

class Mixer;

class NullAudioBackend : public AudioBackend {
 public:
  explicit NullAudioBackend(Mixer& mixer);

  const char* Name() const override { return "null"; }
  /// Advances the mixer by the frames that `realSeconds` covers, carrying fractions of a frame over.
  void Advance(double realSeconds) override;

 private:
  Mixer& _mixer;
  double _pendingFrames = 0;
};

}  // namespace shardshot
