#pragma once
// A sound held in memory: float samples at the mixer's rate, one channel or two interleaved
// (left, right). Clips are immutable once made and shared between the bank and playing voices.
#include <cstddef>
#include <string>
#include <vector>

namespace shardshot {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;

  /// `samples` are interleaved by channel; throws std::invalid_argument for a channel count
  /// other than 1 or 2 or a sample count that does not divide into whole frames.
  AudioClip(std::string name, int channels, std::vector<float> samples);

  const std::string& Name() const { return _name; }
  /// 1 (mono) or 2 (stereo).
  int Channels() const { return _channels; }
  /// Sample frames (one sample per channel each).
  size_t Frames() const { return _samples.size() / static_cast<size_t>(_channels); }
  /// Length in seconds.
  float Length() const { return static_cast<float>(Frames()) / kSampleRate; }
  /// Interleaved samples.
  const std::vector<float>& Samples() const { return _samples; }
  /// One channel of one frame; a mono clip answers the same for both channels.
  float Sample(size_t frame, int channel) const;

  /// The largest absolute sample.
  float Peak() const;
  /// Root mean square over all samples.
  float Rms() const;

  /// Writes the clip as a 16-bit PCM WAV file (for listening to generated sounds); returns
  /// false with a log line naming the file when it cannot be written.
  bool WriteWav(const std::string& path) const;

 private:
  std::string _name;
  int _channels;
  std::vector<float> _samples;
};

}  // namespace shardshot
