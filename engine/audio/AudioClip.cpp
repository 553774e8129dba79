/*
 * Checks and measures sounds held in memory and saves them as WAV files. The constructor turns
 * away bad channel counts and partial frames, so the index arithmetic elsewhere can count on whole
 * frames of one or two samples. Peak and Rms run over the interleaved samples without telling the
 * channels apart.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "engine/core/Log.h"

namespace shardshot {

namespace {

// Shifting out the low byte first gives the little-endian order WAV needs, whatever the host's own
// byte order.
void PutU32(std::ofstream& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 24)};
  out.write(bytes, 4);
}

void PutU16(std::ofstream& out, uint16_t v) {
  const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : _name(std::move(name)), _channels(channels), _samples(std::move(samples)) {
  // Checked before the modulo below, which would divide by zero for 0 channels. The messages read
  // _name because name has been moved from.
  if (channels != 1 && channels != 2)
    throw std::invalid_argument("audio clip '" + _name + "': " + std::to_string(channels) +
                                " channels (a clip has 1 or 2)");
  if (_samples.size() % static_cast<size_t>(channels) != 0)
    throw std::invalid_argument("audio clip '" + _name + "': " + std::to_string(_samples.size()) +
                                " samples do not make whole stereo frames");
}

// Any nonzero channel means right: frame 3, channel 1 of a stereo clip reads index 7. A frame past
// the end throws std::out_of_range.
float AudioClip::Sample(size_t frame, int channel) const {
  return _channels == 1 ? _samples.at(frame) : _samples.at(frame * 2 + (channel ? 1 : 0));
}

float AudioClip::Peak() const {
  float peak = 0;
  for (float s : _samples) peak = std::max(peak, std::abs(s));
  return peak;
}

float AudioClip::Rms() const {
  if (_samples.empty()) return 0;
  double sum = 0;
  for (float s : _samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(_samples.size())));
}

bool AudioClip::WriteWav(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    Log::Error("{}: cannot open for writing the sound '{}'", path, _name);
    return false;
  }
  const uint32_t dataBytes = static_cast<uint32_t>(_samples.size() * sizeof(int16_t));
  const uint16_t blockAlign = static_cast<uint16_t>(_channels * sizeof(int16_t));
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  PutU32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  PutU32(out, 16);  // format chunk size
  PutU16(out, 1);   // integer PCM
  PutU16(out, static_cast<uint16_t>(_channels));
  PutU32(out, kSampleRate);
  PutU32(out, kSampleRate * blockAlign);
  PutU16(out, blockAlign);
  PutU16(out, 16);
  out.write("data", 4);
  PutU32(out, dataBytes);
  for (float s : _samples) {
    // Clamping keeps loud samples from wrapping round in 16 bits; 1.0 becomes 32767 and -1.0
    // becomes -32767.
    const float clamped = std::clamp(s, -1.0f, 1.0f);
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
  }
  if (!out) {
    Log::Error("{}: writing the sound '{}' failed", path, _name);
    return false;
  }
  return true;
}

}  // namespace shardshot
