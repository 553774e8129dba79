/*
 * Turns elapsed seconds into whole frames and steps the mixer by them, keeping the remainder for
 * the next call.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/audio/Mixer.h"

namespace shardshot {

NullAudioBackend::NullAudioBackend(Mixer& mixer) : _mixer(mixer) {}

void NullAudioBackend::Advance(double realSeconds) {
  if (realSeconds <= 0) return;
  _pendingFrames += realSeconds * AudioClip::kSampleRate;
  auto frames = static_cast<long long>(std::floor(_pendingFrames));
  // 0.0125 s at 44,100 Hz is 551.25 frames: 551 advance now, 0.25 waits.
  _pendingFrames -= static_cast<double>(frames);
  while (frames > 0) {
    const int block = static_cast<int>(std::min<long long>(frames, INT_MAX));
    _mixer.Advance(block);
    frames -= block;
  }
}

}  // namespace shardshot
