#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mixer.h"

namespace shardshot {

namespace {
constexpr int kBlockFrames = 1024;
}

NullAudioBackend::NullAudioBackend(Mixer& mixer) : _mixer(mixer), _scratch(kBlockFrames * Mixer::kChannels) {}

void NullAudioBackend::Advance(double realSeconds) {
  if (realSeconds <= 0) return;
  _pendingFrames += realSeconds * AudioClip::kSampleRate;
  auto frames = static_cast<long long>(std::floor(_pendingFrames));
  _pendingFrames -= static_cast<double>(frames);
  while (frames > 0) {
    const int block = static_cast<int>(std::min<long long>(frames, kBlockFrames));
    _mixer.Render(_scratch.data(), block);
    frames -= block;
  }
}

}  // namespace shardshot
