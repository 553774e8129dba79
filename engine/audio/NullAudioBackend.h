#pragma once
// The silent device of headless runs: each frame it mixes and discards exactly as much sound as
// the frame's real time covers, so clips end on time under the simulated clock.
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace shardshot {

class Mixer;

class NullAudioBackend : public AudioBackend {
 public:
  explicit NullAudioBackend(Mixer& mixer);

  const char* Name() const override { return "null"; }
  /// Mixes the frames that `realSeconds` covers, carrying fractions of a frame over.
  void Advance(double realSeconds) override;

 private:
  Mixer& _mixer;
  double _pendingFrames = 0;
  std::vector<float> _scratch;
};

}  // namespace shardshot
