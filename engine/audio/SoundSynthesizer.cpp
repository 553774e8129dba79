#include "engine/audio/SoundSynthesizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "engine/core/Platform.h"

namespace shardshot {

namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

using Track = std::vector<float>;

size_t FramesOf(float seconds) { return static_cast<size_t>(std::lround(std::max(0.0f, seconds) * kRate)); }
float TimeOf(size_t frame) { return static_cast<float>(frame) / kRate; }

// Deterministic white noise and random draws (xorshift32): every run makes the same sounds.
class Noise {
 public:
  explicit Noise(uint32_t seed) : _state(seed ? seed : 1u) {}
  float Next() {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }
  // Evenly spread on a log scale: right for frequencies.
  float LogUniform(float lo, float hi) { return lo * std::pow(hi / lo, Uniform(0.0f, 1.0f)); }

 private:
  uint32_t _state;
};

enum class FilterKind { LowPass, HighPass, BandPass };

// Second-order filter (the usual cookbook forms); the band pass peaks at unity gain.
class Biquad {
 public:
  Biquad(FilterKind kind, float freq, float q) : _kind(kind) { Tune(freq, q); }
  void Tune(float freq, float q) {
    freq = std::clamp(freq, 10.0f, 0.45f * kRate);
    const float w = kTwoPi * freq / kRate;
    const float cs = std::cos(w);
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    float b0 = 0, b1 = 0, b2 = 0;
    switch (_kind) {
      case FilterKind::LowPass: b0 = (1 - cs) / 2, b1 = 1 - cs, b2 = (1 - cs) / 2; break;
      case FilterKind::HighPass: b0 = (1 + cs) / 2, b1 = -(1 + cs), b2 = (1 + cs) / 2; break;
      case FilterKind::BandPass: b0 = alpha, b1 = 0, b2 = -alpha; break;
    }
    _b0 = b0 / a0, _b1 = b1 / a0, _b2 = b2 / a0;
    _a1 = -2.0f * cs / a0, _a2 = (1.0f - alpha) / a0;
  }
  float Process(float x) {
    const float y = _b0 * x + _z1;
    _z1 = _b1 * x - _a1 * y + _z2;
    _z2 = _b2 * x - _a2 * y;
    return y;
  }

 private:
  FilterKind _kind;
  float _b0 = 0, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0, _z1 = 0, _z2 = 0;
};

// Linear attack, a plateau, then exponential decay with time constant `decay`.
float Envelope(float t, float attack, float hold, float decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  if (t < attack + hold) return 1;
  return std::exp(-(t - attack - hold) / decay);
}

// Exponential glide from `from` to `to` with time constant `glide`.
float Glide(float t, float from, float to, float glide) { return to + (from - to) * std::exp(-t / glide); }

// The frame after which an envelope has died away (below -80 dB).
size_t EndOf(size_t frames, float start, float attack, float hold, float decay) {
  return std::min(frames, FramesOf(start + attack + hold + decay * 9.3f) + 1);
}

// A burst of filtered noise with its own envelope and a gliding cutoff.
struct Burst {
  float start = 0;
  float attack = 0.001f;
  float hold = 0;
  float decay = 0.05f;
  FilterKind filter = FilterKind::LowPass;
  float freqFrom = 1000, freqTo = 1000, glide = 0.05f;
  float q = 0.707f;
};

Track NoiseBurst(size_t frames, const Burst& b, uint32_t seed) {
  Track out(frames, 0.0f);
  Noise noise(seed);
  Biquad filter(b.filter, b.freqFrom, b.q);
  const size_t first = FramesOf(b.start);
  const size_t last = EndOf(frames, b.start, b.attack, b.hold, b.decay);
  for (size_t i = first; i < last; ++i) {
    const float t = TimeOf(i) - b.start;
    if ((i - first) % 16 == 0) filter.Tune(Glide(t, b.freqFrom, b.freqTo, b.glide), b.q);
    out[i] = filter.Process(noise.Next()) * Envelope(t, b.attack, b.hold, b.decay);
  }
  return out;
}

// A sine with a pitch glide, shaped by an envelope; `drive` saturates it into a fatter thump.
struct Tone {
  float start = 0;
  float attack = 0.001f;
  float hold = 0;
  float decay = 0.1f;
  float freqFrom = 100, freqTo = 100, glide = 0.05f;
  float drive = 0;
};

Track ToneLayer(size_t frames, const Tone& tone) {
  Track out(frames, 0.0f);
  const size_t first = FramesOf(tone.start);
  const size_t last = EndOf(frames, tone.start, tone.attack, tone.hold, tone.decay);
  float phase = 0;
  for (size_t i = first; i < last; ++i) {
    const float t = TimeOf(i) - tone.start;
    float s = std::sin(phase);
    if (tone.drive > 0) s = std::tanh(tone.drive * s) / std::tanh(tone.drive);
    out[i] = s * Envelope(t, tone.attack, tone.hold, tone.decay);
    phase += kTwoPi * Glide(t, tone.freqFrom, tone.freqTo, tone.glide) / kRate;
    if (phase > kTwoPi) phase -= kTwoPi;
  }
  return out;
}

// Ringing partials of a struck or plucked body: strings, bells, metal parts, wood.
struct Mode {
  float freq;
  float decay;
  float amp;
};

// `bend` raises every partial by that fraction at the strike, falling away over `bendTime`.
// Each partial is a phasor turned and shrunk a little every sample, which is much cheaper than
// a sine and an exponential per sample; the turn is re-derived every few samples while the
// pitch still bends.
Track Modes(size_t frames, float start, std::initializer_list<Mode> modes, float attack = 0.0005f, float bend = 0,
            float bendTime = 0.01f) {
  Track out(frames, 0.0f);
  const size_t first = FramesOf(start);
  const size_t attackFrames = std::max<size_t>(1, FramesOf(attack));
  const size_t bendFrames = bend != 0 ? FramesOf(bendTime * 12.0f) : 0;
  for (const Mode& m : modes) {
    const size_t last = EndOf(frames, start, attack, 0, m.decay);
    const double shrink = std::exp(-1.0 / (m.decay * kRate));
    double re = 1, im = 0, level = m.amp;  // phasor (cos, sin) of the phase, and the level
    double turnRe = 1, turnIm = 0;
    for (size_t i = first, k = 0; i < last; ++i, ++k) {
      if (k % 16 == 0 && (k <= bendFrames || k == 0)) {
        const double f = m.freq * (1.0 + bend * std::exp(-static_cast<double>(k) / (bendTime * kRate)));
        turnRe = std::cos(kTwoPi * f / kRate), turnIm = std::sin(kTwoPi * f / kRate);
      }
      const double ramp = k < attackFrames ? static_cast<double>(k) / attackFrames : 1.0;
      out[i] += static_cast<float>(level * ramp * im);
      const double nextRe = re * turnRe - im * turnIm;
      im = re * turnIm + im * turnRe;
      re = nextRe;
      if (k >= attackFrames) level *= shrink;
    }
  }
  return out;
}

// Many tiny noise ticks: grit, crumbling stone, shattering cubes. Ticks crowd toward `start`
// (more so for a larger `crowding`) and fade over `fade` seconds of their spread.
struct Grains {
  int count = 40;
  float start = 0;
  float spread = 0.3f;
  float crowding = 2;
  float lengthMin = 0.002f, lengthMax = 0.01f;
  float freqMin = 800, freqMax = 4000;
  float q = 3;
  float fade = 0.2f;
  float quietest = 0.3f;
};

Track GrainLayer(size_t frames, const Grains& g, uint32_t seed) {
  Track out(frames, 0.0f);
  Noise rng(seed);
  Noise noise(seed * 2654435761u + 1);
  for (int n = 0; n < g.count; ++n) {
    const float offset = g.spread * std::pow(rng.Uniform(0, 1), g.crowding);
    const float amp = rng.Uniform(g.quietest, 1.0f) * std::exp(-offset / g.fade);
    const float length = rng.Uniform(g.lengthMin, g.lengthMax);
    Biquad filter(FilterKind::BandPass, rng.LogUniform(g.freqMin, g.freqMax), g.q);
    const float start = g.start + offset;
    const size_t first = FramesOf(start);
    const size_t last = EndOf(frames, start, 0.0003f, 0, length / 3);
    for (size_t i = first; i < last; ++i)
      out[i] += amp * filter.Process(noise.Next()) * Envelope(TimeOf(i) - start, 0.0003f, 0, length / 3);
  }
  return out;
}

struct Stereo {
  explicit Stereo(float seconds) : left(FramesOf(seconds), 0.0f), right(FramesOf(seconds), 0.0f) {}
  size_t Frames() const { return left.size(); }
  Track left, right;
};

float PeakOf(const Track& t) {
  float peak = 0;
  for (float s : t) peak = std::max(peak, std::abs(s));
  return peak;
}

// Gains of a pan position (-1 left .. 1 right); the middle keeps unity on both sides.
std::pair<float, float> PanGains(float pan) {
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi / 4;
  return {std::cos(angle) * std::sqrt(2.0f), std::sin(angle) * std::sqrt(2.0f)};
}

// Adds a layer scaled so its own peak is `gain`, so recipe levels read as peak levels whatever
// the filters did to the raw signal. `panAt` gives the pan at a time, read every 64 frames.
void MixPanned(Stereo& dest, const Track& layer, float gain, const std::function<float(float)>& panAt) {
  const float peak = PeakOf(layer);
  if (peak <= 0) return;
  const float scale = gain / peak;
  std::pair<float, float> sides;
  for (size_t i = 0; i < dest.Frames(); ++i) {
    if (i % 64 == 0) sides = PanGains(panAt(TimeOf(i)));
    dest.left[i] += layer[i] * scale * sides.first;
    dest.right[i] += layer[i] * scale * sides.second;
  }
}

void Mix(Stereo& dest, const Track& layer, float gain, float pan = 0) {
  MixPanned(dest, layer, gain, [pan](float) { return pan; });
}

void Normalize(Stereo& s, float peak) {
  const float current = std::max(PeakOf(s.left), PeakOf(s.right));
  if (current <= 0) return;
  for (size_t i = 0; i < s.Frames(); ++i) s.left[i] *= peak / current, s.right[i] *= peak / current;
}

// Rounds off the peaks of the whole mix: louder body, same peak.
void Saturate(Stereo& s, float drive) {
  Normalize(s, 1.0f);
  const float norm = std::tanh(drive);
  for (size_t i = 0; i < s.Frames(); ++i) {
    s.left[i] = std::tanh(drive * s.left[i]) / norm;
    s.right[i] = std::tanh(drive * s.right[i]) / norm;
  }
}

// A small stereo room: parallel damped combs into allpasses, different delays on each side.
struct Room {
  float size = 0.6f;     // scales the delays
  float decay = 0.8f;    // seconds to fall 60 dB
  float damping = 0.4f;  // how quickly the highs die in the tail
  float wet = 0.25f;     // peak of the reverb relative to the dry peak
};

class Comb {
 public:
  Comb(size_t length, float decay, float damping)
      : _buffer(std::max<size_t>(length, 1), 0.0f),
        _feedback(std::pow(10.0f, -3.0f * static_cast<float>(_buffer.size()) / (decay * kRate))),
        _damping(damping) {}
  float Process(float x) {
    const float y = _buffer[_index];
    _store = y * (1 - _damping) + _store * _damping;
    _buffer[_index] = x + _store * _feedback;
    if (++_index == _buffer.size()) _index = 0;
    return y;
  }

 private:
  Track _buffer;
  float _feedback;
  float _damping;
  float _store = 0;
  size_t _index = 0;
};

class Allpass {
 public:
  explicit Allpass(size_t length) : _buffer(std::max<size_t>(length, 1), 0.0f) {}
  float Process(float x) {
    const float b = _buffer[_index];
    _buffer[_index] = x + b * 0.5f;
    if (++_index == _buffer.size()) _index = 0;
    return b - x;
  }

 private:
  Track _buffer;
  size_t _index = 0;
};

Track ReverbSide(const Track& send, const Room& room, int spread) {
  static constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int kAllpasses[] = {556, 441, 341, 225};
  std::vector<Comb> combs;
  for (int length : kCombs)
    combs.emplace_back(static_cast<size_t>((length + spread) * room.size), room.decay, room.damping);
  std::vector<Allpass> allpasses;
  for (int length : kAllpasses) allpasses.emplace_back(static_cast<size_t>(length + spread));
  Track out(send.size(), 0.0f);
  for (size_t i = 0; i < send.size(); ++i) {
    float y = 0;
    for (Comb& c : combs) y += c.Process(send[i]);
    for (Allpass& a : allpasses) y = a.Process(y);
    out[i] = y;
  }
  return out;
}

void AddReverb(Stereo& s, const Room& room) {
  // The send skips the lows (a boomy tail muddies the next shot) and arrives a little late.
  Track send(s.Frames(), 0.0f);
  Biquad lowCut(FilterKind::HighPass, 180.0f, 0.707f);
  const size_t predelay = FramesOf(0.012f * room.size);
  for (size_t i = predelay; i < s.Frames(); ++i)
    send[i] = lowCut.Process(0.5f * (s.left[i - predelay] + s.right[i - predelay]));
  const Track left = ReverbSide(send, room, 0);
  const Track right = ReverbSide(send, room, 23);
  const float dry = std::max(PeakOf(s.left), PeakOf(s.right));
  const float wet = std::max(PeakOf(left), PeakOf(right));
  if (wet <= 0) return;
  const float scale = room.wet * dry / wet;
  for (size_t i = 0; i < s.Frames(); ++i) s.left[i] += left[i] * scale, s.right[i] += right[i] * scale;
}

// Final touches: no rumble below hearing, the given peak, a short fade so the end never clicks.
std::shared_ptr<const AudioClip> Finish(std::string name, Stereo& s, float peak, float fadeOut, bool mono) {
  for (Track* side : {&s.left, &s.right}) {
    Biquad dcBlock(FilterKind::HighPass, 25.0f, 0.707f);
    for (float& x : *side) x = dcBlock.Process(x);
  }
  Normalize(s, peak);
  const size_t fadeFrames = std::min(s.Frames(), FramesOf(fadeOut));
  for (size_t k = 0; k < fadeFrames; ++k) {
    const float g = 0.5f - 0.5f * std::cos(kPi * static_cast<float>(k) / static_cast<float>(fadeFrames));
    s.left[s.Frames() - 1 - k] *= g;
    s.right[s.Frames() - 1 - k] *= g;
  }
  std::vector<float> samples;
  if (mono) {
    samples.resize(s.Frames());
    for (size_t i = 0; i < s.Frames(); ++i) samples[i] = 0.5f * (s.left[i] + s.right[i]);
    // Downmixing can lower the peak; bring it back to the intended level.
    float current = 0;
    for (float x : samples) current = std::max(current, std::abs(x));
    if (current > 0)
      for (float& x : samples) x *= peak / current;
  } else {
    samples.resize(s.Frames() * 2);
    for (size_t i = 0; i < s.Frames(); ++i) samples[i * 2] = s.left[i], samples[i * 2 + 1] = s.right[i];
  }
  return std::make_shared<AudioClip>(std::move(name), mono ? 1 : 2, std::move(samples));
}

// ---- the effects -----------------------------------------------------------------------------

// A pump gun blast: a sharp crack, a wide noise blast whose brightness collapses within tens of
// milliseconds, a saturated low thump and a muzzle boom, in a mid-sized room.
std::shared_ptr<const AudioClip> ShotgunShot() {
  Stereo s(1.0f);
  const size_t n = s.Frames();
  const Burst crack{
      .attack = 0.0002f, .decay = 0.004f, .filter = FilterKind::HighPass, .freqFrom = 3000, .freqTo = 3000};
  const Burst blast{.attack = 0.0008f, .decay = 0.07f, .freqFrom = 7500, .freqTo = 450, .glide = 0.03f, .q = 0.9f};
  const Tone thump{.attack = 0.001f, .decay = 0.09f, .freqFrom = 160, .freqTo = 45, .glide = 0.04f, .drive = 2.0f};
  const Burst boom{.attack = 0.006f, .decay = 0.28f, .freqFrom = 220, .freqTo = 160, .glide = 0.2f};
  Mix(s, NoiseBurst(n, crack, 11), 0.9f);
  Mix(s, NoiseBurst(n, blast, 12), 1.0f);
  Mix(s, ToneLayer(n, thump), 0.85f);
  Mix(s, NoiseBurst(n, boom, 13), 0.45f);
  Saturate(s, 1.4f);
  AddReverb(s, {.size = 0.75f, .decay = 0.9f, .damping = 0.45f, .wet = 0.3f});
  return Finish("shotgun_shot", s, 0.95f, 0.05f, false);
}

// A crossbow: the string's twang (harmonics that drop in pitch just after release), the wooden
// stock's knock and the bolt's whoosh flying off to the right.
std::shared_ptr<const AudioClip> CrossbowShot() {
  Stereo s(0.8f);
  const size_t n = s.Frames();
  const Burst release{
      .attack = 0.0003f, .decay = 0.006f, .filter = FilterKind::BandPass, .freqFrom = 1900, .freqTo = 1900, .q = 1.5f};
  Mix(s, NoiseBurst(n, release, 21), 0.7f);
  const float f0 = 104;
  const Track twang = Modes(n, 0.002f,
                            {{f0, 0.2f, 1.0f},
                             {f0 * 2, 0.15f, 0.55f},
                             {f0 * 3, 0.11f, 0.45f},
                             {f0 * 4, 0.09f, 0.25f},
                             {f0 * 5, 0.07f, 0.22f},
                             {f0 * 6, 0.055f, 0.12f},
                             {f0 * 8, 0.04f, 0.08f}},
                            0.0008f, 0.3f, 0.018f);
  Mix(s, twang, 0.9f);
  Mix(s, Modes(n, 0.001f, {{236, 0.05f, 1.0f}, {418, 0.035f, 0.6f}}), 0.5f);  // the stock
  const Tone knock{.attack = 0.001f, .decay = 0.03f, .freqFrom = 150, .freqTo = 80, .glide = 0.02f, .drive = 1.5f};
  Mix(s, ToneLayer(n, knock), 0.45f);
  const Burst whoosh{.start = 0.012f,
                     .attack = 0.07f,
                     .decay = 0.11f,
                     .filter = FilterKind::BandPass,
                     .freqFrom = 500,
                     .freqTo = 2400,
                     .glide = 0.09f,
                     .q = 2.2f};
  MixPanned(s, NoiseBurst(n, whoosh, 22), 0.55f, [](float t) { return std::min(0.75f, t * 3.0f); });
  AddReverb(s, {.size = 0.5f, .decay = 0.55f, .damping = 0.5f, .wet = 0.2f});
  return Finish("crossbow_shot", s, 0.85f, 0.05f, false);
}

// Stone cracking open: a hard crack with a knock under it, then a fast crumble of grit.
std::shared_ptr<const AudioClip> Rocks1() {
  Stereo s(0.7f);
  const size_t n = s.Frames();
  const Burst crack{.attack = 0.0004f, .decay = 0.028f, .freqFrom = 3200, .freqTo = 900, .glide = 0.02f, .q = 0.8f};
  const Tone knock{.attack = 0.001f, .decay = 0.06f, .freqFrom = 120, .freqTo = 55, .glide = 0.03f, .drive = 1.5f};
  const Grains crumble{.count = 90,
                       .start = 0.008f,
                       .spread = 0.45f,
                       .crowding = 2.2f,
                       .freqMin = 700,
                       .freqMax = 4200,
                       .q = 4,
                       .fade = 0.18f};
  const Grains grit{.count = 60,
                    .start = 0.015f,
                    .spread = 0.4f,
                    .crowding = 2.0f,
                    .freqMin = 900,
                    .freqMax = 3800,
                    .q = 4,
                    .fade = 0.16f};
  Mix(s, NoiseBurst(n, crack, 31), 1.0f);
  Mix(s, ToneLayer(n, knock), 0.7f);
  Mix(s, GrainLayer(n, crumble, 32), 0.75f, -0.15f);
  Mix(s, GrainLayer(n, grit, 33), 0.6f, 0.25f);
  Saturate(s, 1.2f);
  AddReverb(s, {.size = 0.6f, .decay = 0.7f, .damping = 0.5f, .wet = 0.25f});
  return Finish("rocks_1", s, 0.85f, 0.06f, false);
}

// The heavy half of a break: a low thud and rumble of falling chunks, sliding debris and a few
// pebbles that bounce away, each bounce quicker and quieter than the last.
std::shared_ptr<const AudioClip> Rocks2() {
  Stereo s(1.2f);
  const size_t n = s.Frames();
  const Tone thud{.attack = 0.002f, .decay = 0.1f, .freqFrom = 75, .freqTo = 40, .glide = 0.06f, .drive = 2.0f};
  const Burst impact{.attack = 0.001f, .decay = 0.045f, .freqFrom = 900, .freqTo = 500, .glide = 0.03f};
  const Burst rumble{.attack = 0.012f, .decay = 0.26f, .freqFrom = 420, .freqTo = 300, .glide = 0.2f};
  const Burst slide{.start = 0.02f,
                    .attack = 0.06f,
                    .decay = 0.25f,
                    .filter = FilterKind::BandPass,
                    .freqFrom = 1300,
                    .freqTo = 900,
                    .glide = 0.3f,
                    .q = 1.0f};
  Mix(s, ToneLayer(n, thud), 0.8f);
  Mix(s, NoiseBurst(n, impact, 41), 0.9f);
  Mix(s, NoiseBurst(n, rumble, 42), 0.7f);
  Mix(s, NoiseBurst(n, slide, 43), 0.3f);
  Noise rng(44);
  for (int pebble = 0; pebble < 5; ++pebble) {
    float t = rng.Uniform(0.05f, 0.28f);
    float gap = rng.Uniform(0.09f, 0.15f);
    float amp = rng.Uniform(0.45f, 0.8f);
    const float pitch = rng.LogUniform(1500, 3400);
    const float pan = rng.Uniform(-0.7f, 0.7f);
    Track bounces(n, 0.0f);
    while (amp > 0.05f && t < 1.0f) {
      const Track hit =
          Modes(n, t, {{pitch, 0.012f, 1.0f}, {pitch * 1.63f, 0.008f, 0.6f}, {pitch * 2.41f, 0.005f, 0.35f}});
      for (size_t i = 0; i < n; ++i) bounces[i] += hit[i] * amp;
      t += gap;
      gap *= 0.7f;
      amp *= 0.62f;
    }
    Mix(s, bounces, 0.4f * rng.Uniform(0.6f, 1.0f), pan);
  }
  AddReverb(s, {.size = 0.85f, .decay = 1.0f, .damping = 0.45f, .wet = 0.3f});
  return Finish("rocks_2", s, 0.8f, 0.08f, false);
}

// One footfall on gravel: a heel thud, the crunch of grit under the sole, a toe scuff.
void AddFootstep(Stereo& s, float at, float pitch, uint32_t seed) {
  const size_t n = s.Frames();
  const Burst heel{.start = at,
                   .attack = 0.003f,
                   .decay = 0.03f,
                   .freqFrom = 320 * pitch,
                   .freqTo = 260 * pitch,
                   .glide = 0.03f,
                   .q = 0.8f};
  const Tone weight{
      .start = at, .attack = 0.003f, .decay = 0.035f, .freqFrom = 80 * pitch, .freqTo = 55 * pitch, .glide = 0.03f};
  const Grains gravel{.count = 26,
                      .start = at + 0.006f,
                      .spread = 0.11f,
                      .crowding = 1.6f,
                      .lengthMin = 0.002f,
                      .lengthMax = 0.007f,
                      .freqMin = 1400 * pitch,
                      .freqMax = 4800 * pitch,
                      .q = 2.5f,
                      .fade = 0.06f};
  const Burst toe{.start = at + 0.085f,
                  .attack = 0.004f,
                  .decay = 0.025f,
                  .filter = FilterKind::BandPass,
                  .freqFrom = 1100 * pitch,
                  .freqTo = 800 * pitch,
                  .glide = 0.03f,
                  .q = 1.2f};
  Mix(s, NoiseBurst(n, heel, seed), 1.0f);
  Mix(s, ToneLayer(n, weight), 0.55f);
  Mix(s, GrainLayer(n, gravel, seed + 1), 0.5f);
  Mix(s, NoiseBurst(n, toe, seed + 2), 0.35f);
}

// Walking: two steps a second, left and right a little different. Both die out well before the
// loop point so the loop is seamless, and no room is added because a tail would cut at the seam.
std::shared_ptr<const AudioClip> Steps() {
  Stereo s(1.0f);
  AddFootstep(s, 0.03f, 1.0f, 51);
  AddFootstep(s, 0.53f, 0.91f, 61);
  return Finish("steps", s, 0.5f, 0.01f, true);
}

// A kill: a saturated punch, a smack, voxel cubes shattering into glassy pings, and a short
// falling blip that tells the player the hit counted.
std::shared_ptr<const AudioClip> Kill() {
  Stereo s(0.6f);
  const size_t n = s.Frames();
  const Tone punch{.attack = 0.001f, .decay = 0.08f, .freqFrom = 170, .freqTo = 55, .glide = 0.03f, .drive = 3.0f};
  const Burst smack{.attack = 0.0004f,
                    .decay = 0.02f,
                    .filter = FilterKind::BandPass,
                    .freqFrom = 1400,
                    .freqTo = 900,
                    .glide = 0.02f,
                    .q = 0.8f};
  Mix(s, ToneLayer(n, punch), 1.0f);
  Mix(s, NoiseBurst(n, smack, 71), 0.8f);
  Noise rng(72);
  Track shatter(n, 0.0f);
  for (int i = 0; i < 28; ++i) {
    const float t = 0.004f + 0.16f * std::pow(rng.Uniform(0, 1), 1.8f);
    const float f = rng.LogUniform(2400, 7200);
    const float amp = rng.Uniform(0.3f, 1.0f) * std::exp(-t / 0.09f);
    const Track ping = Modes(n, t, {{f, rng.Uniform(0.015f, 0.045f), 1.0f}, {f * 1.51f, 0.012f, 0.4f}});
    for (size_t k = 0; k < n; ++k) shatter[k] += ping[k] * amp;
  }
  Mix(s, shatter, 0.4f, 0.1f);
  const Tone blip{
      .start = 0.01f, .attack = 0.002f, .decay = 0.05f, .freqFrom = 940, .freqTo = 420, .glide = 0.06f, .drive = 4.0f};
  Track softBlip = ToneLayer(n, blip);
  Biquad soften(FilterKind::LowPass, 2600, 0.707f);
  for (float& x : softBlip) x = soften.Process(x);
  Mix(s, softBlip, 0.3f);
  AddReverb(s, {.size = 0.5f, .decay = 0.5f, .damping = 0.5f, .wet = 0.2f});
  return Finish("kill", s, 0.9f, 0.04f, false);
}

// A bright plucked bell note: fundamental, octave and twelfth decaying at different speeds.
Track BellNote(size_t frames, float at, float f, float ring) {
  return Modes(frames, at,
               {{f, ring, 1.0f},
                {f * 2.0f, ring * 0.5f, 0.45f},
                {f * 3.0f, ring * 0.3f, 0.22f},
                {f * 4.02f, ring * 0.18f, 0.1f},
                {f * 0.5f, ring * 0.6f, 0.12f}},
               0.002f);
}

// Level won: a rising C major arpeggio, the top note held over a soft chord, in a bigger room.
std::shared_ptr<const AudioClip> Win() {
  Stereo s(2.0f);
  const size_t n = s.Frames();
  const float c5 = 523.25f, e5 = 659.26f, g5 = 783.99f, c6 = 1046.5f;
  Mix(s, BellNote(n, 0.00f, c5, 0.28f), 0.75f, -0.3f);
  Mix(s, BellNote(n, 0.11f, e5, 0.28f), 0.75f, 0.3f);
  Mix(s, BellNote(n, 0.22f, g5, 0.28f), 0.8f, -0.15f);
  Mix(s, BellNote(n, 0.33f, c6, 0.6f), 1.0f, 0.1f);
  Track chord(n, 0.0f);
  for (float f : {c5, e5, g5}) {
    const Track note = BellNote(n, 0.34f, f, 0.5f);
    for (size_t i = 0; i < n; ++i) chord[i] += note[i];
  }
  Mix(s, chord, 0.45f);
  const Burst sparkle{.start = 0.33f,
                      .attack = 0.001f,
                      .decay = 0.012f,
                      .filter = FilterKind::HighPass,
                      .freqFrom = 6000,
                      .freqTo = 6000};
  Mix(s, NoiseBurst(n, sparkle, 81), 0.15f);
  AddReverb(s, {.size = 0.9f, .decay = 1.3f, .damping = 0.35f, .wet = 0.35f});
  return Finish("win", s, 0.75f, 0.3f, false);
}

// One clack of the pump's metal: a tick of air, a ring of steel parts and the wooden fore-end's
// knock.
void AddClack(Stereo& s, float at, std::initializer_list<Mode> metal, float body, float level, uint32_t seed) {
  const size_t n = s.Frames();
  const Burst tick{.start = at,
                   .attack = 0.0002f,
                   .decay = 0.003f,
                   .filter = FilterKind::HighPass,
                   .freqFrom = 1800,
                   .freqTo = 1800};
  const Tone knock{.start = at,
                   .attack = 0.0005f,
                   .decay = 0.022f,
                   .freqFrom = body * 1.3f,
                   .freqTo = body,
                   .glide = 0.01f,
                   .drive = 1.5f};
  Mix(s, NoiseBurst(n, tick, seed), level);
  Mix(s, Modes(n, at, metal, 0.0003f), 0.8f * level);
  Mix(s, ToneLayer(n, knock), 0.6f * level);
}

// Pulling the pump back: a light unlatch tick, the slide's scrape, then the hard clack at the end
// of the stroke.
std::shared_ptr<const AudioClip> Pump1() {
  Stereo s(0.32f);
  const size_t n = s.Frames();
  AddClack(s, 0.004f, {{2300, 0.012f, 1.0f}, {3900, 0.009f, 0.6f}, {5600, 0.006f, 0.4f}}, 260, 0.45f, 91);
  const Burst scrape{.start = 0.014f,
                     .attack = 0.02f,
                     .hold = 0.03f,
                     .decay = 0.012f,
                     .filter = FilterKind::BandPass,
                     .freqFrom = 2600,
                     .freqTo = 1500,
                     .glide = 0.04f,
                     .q = 2.0f};
  Mix(s, NoiseBurst(n, scrape, 92), 0.22f);
  AddClack(
      s, 0.085f,
      {{1250, 0.045f, 1.0f}, {2150, 0.032f, 0.8f}, {3300, 0.026f, 0.6f}, {4700, 0.02f, 0.45f}, {6200, 0.014f, 0.3f}},
      190, 1.0f, 93);
  AddReverb(s, {.size = 0.35f, .decay = 0.3f, .damping = 0.5f, .wet = 0.12f});
  return Finish("pump_1", s, 0.8f, 0.03f, true);
}

// Pushing it home: the slide's rising scrape, a brighter clack, and the small click of the lock.
std::shared_ptr<const AudioClip> Pump2() {
  Stereo s(0.3f);
  const size_t n = s.Frames();
  const Burst scrape{.start = 0.002f,
                     .attack = 0.018f,
                     .hold = 0.022f,
                     .decay = 0.01f,
                     .filter = FilterKind::BandPass,
                     .freqFrom = 1700,
                     .freqTo = 2900,
                     .glide = 0.03f,
                     .q = 2.0f};
  Mix(s, NoiseBurst(n, scrape, 101), 0.22f);
  AddClack(
      s, 0.055f,
      {{1550, 0.04f, 1.0f}, {2700, 0.03f, 0.8f}, {3800, 0.024f, 0.6f}, {5300, 0.018f, 0.45f}, {7100, 0.012f, 0.3f}},
      240, 1.0f, 102);
  AddClack(s, 0.118f, {{4200, 0.01f, 1.0f}, {6400, 0.007f, 0.6f}}, 420, 0.35f, 103);
  AddReverb(s, {.size = 0.35f, .decay = 0.3f, .damping = 0.5f, .wet = 0.12f});
  return Finish("pump_2", s, 0.8f, 0.03f, true);
}

// A glockenspiel partial set: clearly pitched, with the bar's bright inharmonic overtones.
Track ChimeNote(size_t frames, float at, float f) {
  return Modes(frames, at,
               {{f, 0.35f, 1.0f}, {f * 2.0f, 0.18f, 0.3f}, {f * 2.76f, 0.12f, 0.25f}, {f * 5.4f, 0.05f, 0.12f}},
               0.001f);
}

// A key or coin: two quick chime notes a fifth apart with a sparkle on top.
std::shared_ptr<const AudioClip> Key() {
  Stereo s(1.1f);
  const size_t n = s.Frames();
  Mix(s, ChimeNote(n, 0.0f, 1174.66f), 0.75f, -0.2f);
  Mix(s, ChimeNote(n, 0.075f, 1760.0f), 1.0f, 0.2f);
  const Burst sparkle{.start = 0.075f,
                      .attack = 0.001f,
                      .decay = 0.02f,
                      .filter = FilterKind::HighPass,
                      .freqFrom = 7000,
                      .freqTo = 7000};
  Mix(s, NoiseBurst(n, sparkle, 111), 0.12f);
  AddReverb(s, {.size = 0.7f, .decay = 0.9f, .damping = 0.3f, .wet = 0.3f});
  return Finish("key", s, 0.6f, 0.15f, false);
}

// The finale's launcher: a crack, a huge blast closing down from bright to dark, a sub-bass
// thump and a rolling rumble that swells and sinks, in a large space.
std::shared_ptr<const AudioClip> CannonShot() {
  Stereo s(2.0f);
  const size_t n = s.Frames();
  const Burst crack{
      .attack = 0.0003f, .decay = 0.006f, .filter = FilterKind::HighPass, .freqFrom = 1500, .freqTo = 1500};
  const Burst blast{.attack = 0.001f, .decay = 0.14f, .freqFrom = 4700, .freqTo = 200, .glide = 0.05f, .q = 0.9f};
  const Tone sub{.attack = 0.002f, .decay = 0.25f, .freqFrom = 110, .freqTo = 28, .glide = 0.07f, .drive = 2.5f};
  Mix(s, NoiseBurst(n, crack, 121), 0.7f);
  Mix(s, NoiseBurst(n, blast, 122), 1.0f);
  Mix(s, ToneLayer(n, sub), 1.0f);
  // The rumble rolls: its level swells and sinks by up to half, a few times a second.
  Track rumble = NoiseBurst(n, {.attack = 0.03f, .decay = 0.55f, .freqFrom = 140, .freqTo = 110, .glide = 0.3f}, 123);
  const Track swell = NoiseBurst(n, {.attack = 0.001f, .hold = 2.0f, .freqFrom = 10, .freqTo = 10}, 124);
  const float swellPeak = PeakOf(swell);
  for (size_t i = 0; i < n; ++i) rumble[i] *= 1.0f + 0.5f * swell[i] / swellPeak;
  Mix(s, rumble, 0.6f);
  Saturate(s, 1.6f);
  AddReverb(s, {.size = 1.0f, .decay = 1.6f, .damping = 0.4f, .wet = 0.4f});
  return Finish("cannon_shot", s, 0.95f, 0.2f, false);
}

// A short UI click: a tick of a small hard key and a woody knock under it.
std::shared_ptr<const AudioClip> UiTap() {
  Stereo s(0.09f);
  const size_t n = s.Frames();
  const Burst tick{
      .attack = 0.0002f, .decay = 0.002f, .filter = FilterKind::HighPass, .freqFrom = 2500, .freqTo = 2500};
  Mix(s, NoiseBurst(n, tick, 131), 0.5f);
  Mix(s, Modes(n, 0.0005f, {{1850, 0.012f, 1.0f}, {3050, 0.008f, 0.5f}, {4700, 0.005f, 0.25f}}), 1.0f);
  const Tone knock{.attack = 0.0005f, .decay = 0.012f, .freqFrom = 420, .freqTo = 300, .glide = 0.01f};
  Mix(s, ToneLayer(n, knock), 0.4f);
  return Finish("ui_tap", s, 0.55f, 0.02f, true);
}

// ---- the loops -------------------------------------------------------------------------------
// Music and ambience loop seamlessly: every layer is placed on a circle of the loop's length (a
// note ringing past the end carries on from the start), and every filter runs round the loop
// twice, keeping the second pass, so its state at the seam is the state it had at the end.

// Adds `piece` to the loop starting at `at` seconds, wrapping round the end.
void Place(Track& loop, const Track& piece, float at, float gain) {
  const size_t n = loop.size();
  size_t i = FramesOf(at) % n;
  for (float x : piece) {
    loop[i] += x * gain;
    if (++i == n) i = 0;
  }
}

// Runs `filter` over the loop as a circle.
template <typename Filter>
void FilterRound(Track& loop, Filter& filter) {
  for (float x : loop) filter.Process(x);
  for (float& x : loop) x = filter.Process(x);
}

// A small room for a loop: the reverb first hears the loop's last stretch (as long as its tail
// lasts), then the loop, so the tail of the end rings on into the start.
void AddLoopReverb(Track& loop, const Room& room) {
  const size_t n = loop.size();
  const size_t preroll = std::min(n, FramesOf(room.decay * 1.2f));
  Biquad lowCut(FilterKind::HighPass, 180.0f, 0.707f);
  Track send(preroll + n);
  for (size_t i = 0; i < preroll + n; ++i) send[i] = lowCut.Process(loop[(i + n - preroll) % n]);
  const Track wet = ReverbSide(send, room, 11);
  const float dry = PeakOf(loop);
  float wetPeak = 0;
  for (size_t i = preroll; i < preroll + n; ++i) wetPeak = std::max(wetPeak, std::abs(wet[i]));
  if (wetPeak <= 0) return;
  const float scale = room.wet * dry / wetPeak;
  for (size_t i = 0; i < n; ++i) loop[i] += wet[preroll + i] * scale;
}

std::shared_ptr<const AudioClip> FinishLoop(std::string name, Track& loop, float peak) {
  Biquad dcBlock(FilterKind::HighPass, 25.0f, 0.707f);
  FilterRound(loop, dcBlock);
  const float current = PeakOf(loop);
  if (current > 0)
    for (float& x : loop) x *= peak / current;
  return std::make_shared<AudioClip>(std::move(name), 1, std::move(loop));
}

// A land's tune: the instruments, the scale and the groove its few bars are made from.
enum class Voice { Pluck, Marimba, Oud, Celesta, Organ };

struct Song {
  const char* name;
  float bpm;
  int bars;                 // four beats each
  float root;               // Hz of the scale's first degree
  std::vector<int> scale;   // semitones above the root, one octave
  std::vector<int> chords;  // the scale degree each bar's chord stands on
  Voice lead;
  float leadDensity;        // share of the eighth notes the lead plays
  float pad;                // level of the held chords (0: none)
  float bassDrive;          // saturation of the bass; 0 for a clean round bass
  std::vector<float> kick;  // beats of the bar a kick falls on
  std::vector<float> hand;  // beats of the bar a hand drum or clap falls on
  float hats;               // level of the eighth-note shaker (0: none)
  Room room;
  uint32_t seed;
};

float Pitch(const Song& song, int degree, int octave) {
  const int size = static_cast<int>(song.scale.size());
  const int wrapped = ((degree % size) + size) % size;
  const int octaves = octave + (degree - wrapped) / size;
  return song.root * std::pow(2.0f, static_cast<float>(song.scale[static_cast<size_t>(wrapped)] + 12 * octaves) / 12.0f);
}

Track LeadNote(const Song& song, float f, float length) {
  const size_t frames = FramesOf(length + 0.05f);
  switch (song.lead) {
    case Voice::Pluck:  // a nylon string: bright, quick to fade
      return Modes(frames, 0, {{f, 0.32f, 1.0f}, {f * 2, 0.16f, 0.5f}, {f * 3, 0.1f, 0.3f}, {f * 4, 0.06f, 0.15f}},
                   0.002f);
    case Voice::Marimba:  // a wooden bar: a warm fundamental and its bright fourth partial
      return Modes(frames, 0, {{f, 0.3f, 1.0f}, {f * 3.93f, 0.05f, 0.35f}, {f * 9.2f, 0.015f, 0.1f}}, 0.001f);
    case Voice::Oud:  // a plucked lute that bends down onto the note
      return Modes(frames, 0, {{f, 0.4f, 1.0f}, {f * 2, 0.22f, 0.6f}, {f * 3, 0.14f, 0.45f}, {f * 5, 0.07f, 0.2f}},
                   0.002f, 0.03f, 0.02f);
    case Voice::Celesta:
      return ChimeNote(frames, 0, f);
    case Voice::Organ:  // a reedy note: odd harmonics, a soft start, a slow fade
      return Modes(frames, 0, {{f, 0.5f, 1.0f}, {f * 3, 0.3f, 0.4f}, {f * 5, 0.2f, 0.2f}}, 0.02f);
  }
  return {};
}

std::shared_ptr<const AudioClip> MakeSong(const Song& song) {
  const float beat = 60.0f / song.bpm;
  const float bar = 4 * beat;
  Track loop(FramesOf(bar * static_cast<float>(song.bars)), 0.0f);
  Noise rng(song.seed);

  // The bass: the chord's root on the beats, an octave jump at the bar's end.
  const Tone kickTone{.attack = 0.001f, .decay = 0.07f, .freqFrom = 140, .freqTo = 48, .glide = 0.03f, .drive = 2.0f};
  const Track kick = ToneLayer(FramesOf(0.5f), kickTone);
  const Burst handBurst{.attack = 0.001f,
                        .decay = 0.05f,
                        .filter = FilterKind::BandPass,
                        .freqFrom = 1200,
                        .freqTo = 700,
                        .glide = 0.03f,
                        .q = 1.2f};
  const Track hand = NoiseBurst(FramesOf(0.3f), handBurst, song.seed + 1);
  const Burst hatBurst{
      .attack = 0.002f, .decay = 0.018f, .filter = FilterKind::HighPass, .freqFrom = 6500, .freqTo = 6500};
  const Track hat = NoiseBurst(FramesOf(0.12f), hatBurst, song.seed + 2);
  const float kickPeak = PeakOf(kick), handPeak = PeakOf(hand), hatPeak = PeakOf(hat);

  int degree = 0;  // where the lead's random walk stands, in scale degrees
  for (int b = 0; b < song.bars; ++b) {
    const float at = bar * static_cast<float>(b);
    const int chord = song.chords[static_cast<size_t>(b) % song.chords.size()];
    for (int q = 0; q < 4; ++q) {
      // Partials rather than a sine per sample: cheap to make. `bassDrive` adds the upper
      // harmonics a saturated bass would have.
      const float f = Pitch(song, chord + (q == 3 ? 4 : 0), -2);
      const float d = song.bassDrive;
      const Track note = Modes(FramesOf(0.7f * beat + 0.1f), 0,
                               {{f, 0.25f, 1.0f}, {f * 2, 0.12f, 0.25f + 0.15f * d}, {f * 3, 0.08f, 0.15f * d}},
                               0.004f);
      Place(loop, note, at + beat * static_cast<float>(q), 0.3f / std::max(1e-6f, PeakOf(note)));
    }
    if (song.pad > 0) {
      // Held chords: each note swells in and dies away slowly over the bar.
      for (int tone : {0, 2, 4}) {
        const float f = Pitch(song, chord + tone, -1);
        const Track note = Modes(FramesOf(bar + 0.3f), 0, {{f, 1.0f, 1.0f}}, 0.3f);
        Place(loop, note, at, song.pad / std::max(1e-6f, PeakOf(note)));
      }
    }
    for (float k : song.kick) Place(loop, kick, at + k * beat, 0.45f / kickPeak);
    for (float h : song.hand) Place(loop, hand, at + h * beat, 0.25f / handPeak);
    if (song.hats > 0)
      for (int e = 0; e < 8; ++e) Place(loop, hat, at + 0.5f * beat * static_cast<float>(e), song.hats / hatPeak * (e % 2 ? 0.6f : 1.0f));
    // The lead: a random walk over the scale, leaning toward the chord's notes, resting at times.
    for (int e = 0; e < 8; ++e) {
      if (rng.Uniform(0, 1) > song.leadDensity) continue;
      const float step = rng.Uniform(0, 1);
      degree += step < 0.35f ? -1 : step < 0.7f ? 1 : step < 0.85f ? 2 : -2;
      if (e == 0) degree = chord + (rng.Uniform(0, 1) < 0.5f ? 0 : 2);
      degree = std::clamp(degree, -1, 8);
      const float length = 0.5f * beat * (rng.Uniform(0, 1) < 0.3f ? 2.0f : 1.0f);
      const Track note = LeadNote(song, Pitch(song, degree, 0), length + 0.25f);
      Place(loop, note, at + 0.5f * beat * static_cast<float>(e), 0.32f / std::max(1e-6f, PeakOf(note)));
    }
  }
  AddLoopReverb(loop, song.room);
  return FinishLoop(song.name, loop, 0.7f);
}

const Song kSongs[] = {
    // Sunny and bouncy: plucked major pentatonic over a light shuffle.
    {.name = "music_meadow", .bpm = 116, .bars = 4, .root = 392.0f, .scale = {0, 2, 4, 7, 9},
     .chords = {0, 3, 4, 3}, .lead = Voice::Pluck, .leadDensity = 0.7f, .pad = 0.06f, .bassDrive = 0,
     .kick = {0, 2}, .hand = {1, 3}, .hats = 0.08f, .room = {.size = 0.6f, .decay = 0.8f, .damping = 0.4f, .wet = 0.2f},
     .seed = 201},
    // Mellow and wistful: marimba in dorian, slower, a brushed groove.
    {.name = "music_autumn", .bpm = 96, .bars = 4, .root = 293.66f, .scale = {0, 2, 3, 5, 7, 9, 10},
     .chords = {0, 3, 0, 4}, .lead = Voice::Marimba, .leadDensity = 0.6f, .pad = 0.08f, .bassDrive = 0,
     .kick = {0, 2.5f}, .hand = {2}, .hats = 0.05f, .room = {.size = 0.7f, .decay = 1.0f, .damping = 0.5f, .wet = 0.25f},
     .seed = 211},
    // Hot and dusty: a bending lute over the hijaz mode and hand drums.
    {.name = "music_desert", .bpm = 104, .bars = 4, .root = 293.66f, .scale = {0, 1, 4, 5, 7, 8, 10},
     .chords = {0, 0, 5, 4}, .lead = Voice::Oud, .leadDensity = 0.65f, .pad = 0.05f, .bassDrive = 0.6f,
     .kick = {0, 1.5f, 2}, .hand = {1, 2.5f, 3, 3.5f}, .hats = 0,
     .room = {.size = 0.5f, .decay = 0.7f, .damping = 0.3f, .wet = 0.18f}, .seed = 221},
    // Cold and still: sparse celesta in lydian over held chords, in a big room.
    {.name = "music_snow", .bpm = 84, .bars = 4, .root = 349.23f, .scale = {0, 2, 4, 6, 7, 9, 11},
     .chords = {0, 4, 5, 1}, .lead = Voice::Celesta, .leadDensity = 0.4f, .pad = 0.12f, .bassDrive = 0,
     .kick = {0}, .hand = {}, .hats = 0.03f, .room = {.size = 0.95f, .decay = 1.6f, .damping = 0.3f, .wet = 0.35f},
     .seed = 231},
    // Menacing: a reedy organ in minor over a driven bass and a pounding beat.
    {.name = "music_daemon", .bpm = 128, .bars = 4, .root = 220.0f, .scale = {0, 2, 3, 5, 7, 8, 11},
     .chords = {0, 5, 3, 4}, .lead = Voice::Organ, .leadDensity = 0.55f, .pad = 0.1f, .bassDrive = 3.0f,
     .kick = {0, 1, 2, 3}, .hand = {1, 3}, .hats = 0.06f,
     .room = {.size = 0.8f, .decay = 1.1f, .damping = 0.5f, .wet = 0.25f}, .seed = 241},
};

// A land's air: wind shaped by slow swells, and the odd creature or crackle on top.
struct Air {
  const char* name;
  float seconds;
  FilterKind filter;
  float cutoff;        // Hz of the wind's filter at rest
  float sweep;         // share by which the swell raises the cutoff
  float q;
  int swells;          // slow rises and falls of the wind per loop
  float chirps;        // birds per loop (Meadow), 0 for none
  int crackles;        // leaves or embers per loop
  float crackleFreq;   // their pitch
  float drone;         // level of a low hum (0: none)
  float droneFreq;     // its pitch, made a whole number of cycles per loop
  uint32_t seed;
};

std::shared_ptr<const AudioClip> MakeAir(const Air& air) {
  Track loop(FramesOf(air.seconds), 0.0f);
  const size_t n = loop.size();
  const float length = static_cast<float>(n) / kRate;
  Noise noise(air.seed);
  Track raw(n);
  for (float& x : raw) x = noise.Next();
  // The swell is a whole number of slow waves per loop, so it meets itself at the seam.
  auto swell = [&](size_t i) {
    const float phase = kTwoPi * static_cast<float>(air.swells) * static_cast<float>(i) / static_cast<float>(n);
    return 0.5f + 0.5f * std::sin(phase) * (0.6f + 0.4f * std::sin(2.0f * phase + 1.3f));
  };
  Biquad wind(air.filter, air.cutoff, air.q);
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < n; ++i) {
      const float s = swell(i);
      if (i % 32 == 0) wind.Tune(air.cutoff * (1.0f + air.sweep * s), air.q);
      const float y = wind.Process(raw[i]) * (0.35f + 0.65f * s);
      if (round == 1) loop[i] = y;
    }
  const float windPeak = PeakOf(loop);
  if (windPeak > 0)
    for (float& x : loop) x *= 0.6f / windPeak;

  Noise rng(air.seed + 1);
  for (int c = 0; c < static_cast<int>(air.chirps); ++c) {
    // A bird: two or three quick falling whistles.
    const float at = rng.Uniform(0, length);
    const float f = rng.Uniform(2600, 4200);
    const int notes = rng.Uniform(0, 1) < 0.5f ? 2 : 3;
    for (int k = 0; k < notes; ++k) {
      const Tone whistle{.attack = 0.005f, .decay = 0.03f, .freqFrom = f * 1.25f, .freqTo = f, .glide = 0.02f};
      Place(loop, ToneLayer(FramesOf(0.25f), whistle), at + 0.09f * static_cast<float>(k), 0.12f);
    }
  }
  if (air.crackles > 0) {
    const Grains g{.count = air.crackles,
                   .spread = length,
                   .crowding = 1,
                   .lengthMin = 0.002f,
                   .lengthMax = 0.012f,
                   .freqMin = air.crackleFreq * 0.6f,
                   .freqMax = air.crackleFreq * 1.6f,
                   .q = 2.5f,
                   .fade = 1e6f,
                   .quietest = 0.2f};
    const Track grains = GrainLayer(n + FramesOf(0.1f), g, air.seed + 2);
    Place(loop, grains, 0, 0.25f / std::max(1e-6f, PeakOf(grains)));
  }
  if (air.drone > 0) {
    // Whole cycles per loop, so the hum has no seam either.
    const float f = std::round(air.droneFreq * length) / length;
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n) * length;
      loop[i] += air.drone * (std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2 * f * t)) * (0.7f + 0.3f * swell(i));
    }
  }
  return FinishLoop(air.name, loop, 0.5f);
}

const Air kAirs[] = {
    {.name = "ambience_meadow", .seconds = 6, .filter = FilterKind::LowPass, .cutoff = 500, .sweep = 0.8f, .q = 0.7f,
     .swells = 2, .chirps = 5, .crackles = 0, .crackleFreq = 0, .drone = 0, .droneFreq = 0, .seed = 301},
    {.name = "ambience_autumn", .seconds = 6, .filter = FilterKind::LowPass, .cutoff = 700, .sweep = 1.5f, .q = 0.8f,
     .swells = 3, .chirps = 1, .crackles = 140, .crackleFreq = 3000, .drone = 0, .droneFreq = 0, .seed = 311},
    {.name = "ambience_desert", .seconds = 6, .filter = FilterKind::BandPass, .cutoff = 1800, .sweep = 0.6f, .q = 0.9f,
     .swells = 2, .chirps = 0, .crackles = 30, .crackleFreq = 5000, .drone = 0.05f, .droneFreq = 73, .seed = 321},
    {.name = "ambience_snow", .seconds = 6, .filter = FilterKind::BandPass, .cutoff = 600, .sweep = 1.2f, .q = 4.0f,
     .swells = 3, .chirps = 0, .crackles = 0, .crackleFreq = 0, .drone = 0, .droneFreq = 0, .seed = 331},
    {.name = "ambience_daemon", .seconds = 6, .filter = FilterKind::LowPass, .cutoff = 180, .sweep = 0.7f, .q = 1.0f,
     .swells = 2, .chirps = 0, .crackles = 220, .crackleFreq = 1800, .drone = 0.12f, .droneFreq = 49, .seed = 341},
};

struct Recipe {
  const char* name;
  std::shared_ptr<const AudioClip> (*make)();
};

constexpr Recipe kRecipes[] = {
    {"shotgun_shot", ShotgunShot},
    {"crossbow_shot", CrossbowShot},
    {"rocks_1", Rocks1},
    {"rocks_2", Rocks2},
    {"steps", Steps},
    {"kill", Kill},
    {"win", Win},
    {"pump_1", Pump1},
    {"pump_2", Pump2},
    {"key", Key},
    {"cannon_shot", CannonShot},
    {"ui_tap", UiTap},
};

}  // namespace

const std::vector<std::string>& SoundSynthesizer::EffectNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Recipe& r : kRecipes) out.emplace_back(r.name);
    return out;
  }();
  return names;
}

std::shared_ptr<const AudioClip> SoundSynthesizer::Make(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return r.make();
  return nullptr;
}

static std::shared_ptr<const AudioClip> MakeLoopNamed(std::string_view name) {
  for (const Song& song : kSongs)
    if (name == song.name) return MakeSong(song);
  for (const Air& air : kAirs)
    if (name == air.name) return MakeAir(air);
  return nullptr;
}

const std::vector<std::string>& SoundSynthesizer::LoopNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Song& song : kSongs) out.emplace_back(song.name);
    for (const Air& air : kAirs) out.emplace_back(air.name);
    return out;
  }();
  return names;
}

std::shared_ptr<const AudioClip> SoundSynthesizer::MakeLoop(std::string_view name) { return MakeLoopNamed(name); }

std::vector<std::shared_ptr<const AudioClip>> SoundSynthesizer::Loops(const std::vector<std::string>& names) {
  // Made once per process, on first use: a level needs only its own land's pair. The lock only
  // guards the list of loops under way, so a level waiting for its own land's pair never waits
  // for loops someone else is making.
  static std::mutex lock;
  static std::map<std::string, std::shared_future<std::shared_ptr<const AudioClip>>, std::less<>> made;
  std::vector<std::shared_future<std::shared_ptr<const AudioClip>>> wanted;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const std::string& name : names) {
      auto it = made.find(name);
      if (it == made.end())
        it = made.emplace(name, std::async(kBackgroundLaunch, [name] { return MakeLoopNamed(name); }).share()).first;
      wanted.push_back(it->second);
    }
  }
  std::vector<std::shared_ptr<const AudioClip>> out;
  for (const auto& clip : wanted) out.push_back(clip.get());
  return out;
}

const std::vector<std::shared_future<std::shared_ptr<const AudioClip>>>& SoundSynthesizer::EffectsInBackground() {
  // The recipes share nothing, so two workers take them in turn: few enough to leave the
  // machine to the window and the first frame made meanwhile, enough to be done long before
  // the first sound. The clips never change afterwards.
  constexpr int kWorkers = 2;
  if constexpr (!kThreadsAvailable) {
    // Without threads each clip is made when it is first wanted.
    static const std::vector<std::shared_future<std::shared_ptr<const AudioClip>>> deferred = [] {
      std::vector<std::shared_future<std::shared_ptr<const AudioClip>>> pending;
      for (const Recipe& recipe : kRecipes) pending.push_back(std::async(std::launch::deferred, recipe.make).share());
      return pending;
    }();
    return deferred;
  }
  static std::promise<std::shared_ptr<const AudioClip>> made[std::size(kRecipes)];
  static std::atomic<size_t> next{0};
  static const std::vector<std::shared_future<std::shared_ptr<const AudioClip>>> clips = [] {
    std::vector<std::shared_future<std::shared_ptr<const AudioClip>>> pending;
    for (auto& clip : made) pending.push_back(clip.get_future().share());
    return pending;
  }();
  // Kept so that the process waits for the workers before the promises go.
  static const std::vector<std::future<void>> workers = [] {
    std::vector<std::future<void>> started;
    for (int w = 0; w < kWorkers; ++w)
      started.push_back(std::async(std::launch::async, [] {
        for (size_t i = next++; i < std::size(kRecipes); i = next++) {
          try {
            made[i].set_value(kRecipes[i].make());
          } catch (...) {
            made[i].set_exception(std::current_exception());  // thrown again to whoever waits
          }
        }
      }));
    return started;
  }();
  return clips;
}

const std::vector<std::shared_ptr<const AudioClip>>& SoundSynthesizer::GameEffects() {
  static const std::vector<std::shared_ptr<const AudioClip>> clips = [] {
    std::vector<std::shared_ptr<const AudioClip>> out;
    for (const auto& clip : EffectsInBackground()) out.push_back(clip.get());
    return out;
  }();
  return clips;
}

}  // namespace shardshot
