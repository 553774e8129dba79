#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace shardshot {

namespace {

// Identity up to the knee, then a tanh curve that meets it with the same slope and never
// reaches full scale, so loud pile-ups of one-shots are squashed rather than clipped.
float SoftLimit(float x) {
  constexpr float kRange = 1.0f - Mixer::kLimiterKnee;
  const float magnitude = std::abs(x);
  if (!(magnitude > Mixer::kLimiterKnee)) return std::isnan(x) ? 0.0f : x;
  const float bent = Mixer::kLimiterKnee + kRange * std::tanh((magnitude - Mixer::kLimiterKnee) / kRange);
  return std::copysign(std::min(bent, 1.0f), x);
}

}  // namespace

Mixer::Mixer() { _voices.reserve(kMaxVoices * 2); }

Mixer::SourceId Mixer::AddSource() {
  std::lock_guard lock(_mutex);
  const SourceId id = _nextSource++;
  _sources.emplace_back(id, 1.0f);
  return id;
}

void Mixer::RemoveSource(SourceId source) {
  StopSource(source);
  std::lock_guard lock(_mutex);
  std::erase_if(_sources, [&](const auto& s) { return s.first == source; });
}

void Mixer::SetSourceVolume(SourceId source, float volume) {
  std::lock_guard lock(_mutex);
  for (auto& s : _sources)
    if (s.first == source) s.second = volume;
  for (Voice& v : _voices)
    if (v.source == source) v.sourceVolume = volume;
}

float Mixer::VolumeOf(SourceId source) const {
  for (const auto& s : _sources)
    if (s.first == source) return s.second;
  return 1.0f;
}

Mixer::VoiceId Mixer::Start(SourceId source, std::shared_ptr<const AudioClip> clip, float gain, bool loop) {
  if (!clip) return 0;
  std::lock_guard lock(_mutex);
  const auto sounding = std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.fadeLeft < 0; });
  if (sounding >= kMaxVoices) {
    // Voices are in start order: the first sounding one-shot is the oldest; a loop is taken
    // only when every voice loops.
    auto oldest =
        std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.fadeLeft < 0 && !v.loop; });
    if (oldest == _voices.end())
      oldest = std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.fadeLeft < 0; });
    oldest->fadeLeft = kStopFadeFrames;
  }
  if (_voices.size() >= static_cast<size_t>(kMaxVoices * 2)) {
    // Too many fading voices as well: drop the oldest fading one outright (there is one: at
    // most kMaxVoices sound), never a loop that is still sounding, such as the level's music.
    auto fading = std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.fadeLeft >= 0; });
    _voices.erase(fading != _voices.end() ? fading : _voices.begin());
  }
  const VoiceId id = _nextVoice++;
  _voices.push_back(Voice{id, source, std::move(clip), gain, VolumeOf(source), loop});
  return id;
}

void Mixer::Stop(VoiceId voice) {
  std::lock_guard lock(_mutex);
  for (Voice& v : _voices)
    if (v.id == voice && v.fadeLeft < 0) v.fadeLeft = kStopFadeFrames;
}

void Mixer::StopSource(SourceId source) {
  std::lock_guard lock(_mutex);
  for (Voice& v : _voices)
    if (v.source == source && v.fadeLeft < 0) v.fadeLeft = kStopFadeFrames;
}

void Mixer::SetLoop(VoiceId voice, bool loop) {
  std::lock_guard lock(_mutex);
  for (Voice& v : _voices)
    if (v.id == voice) v.loop = loop;
}

bool Mixer::IsSounding(VoiceId voice) const {
  std::lock_guard lock(_mutex);
  return std::any_of(_voices.begin(), _voices.end(), [&](const Voice& v) { return v.id == voice && v.fadeLeft < 0; });
}

bool Mixer::IsSourceSounding(SourceId source) const {
  std::lock_guard lock(_mutex);
  return std::any_of(_voices.begin(), _voices.end(),
                     [&](const Voice& v) { return v.source == source && v.fadeLeft < 0; });
}

std::vector<std::string> Mixer::SoundingClipNames() const {
  std::lock_guard lock(_mutex);
  std::vector<std::string> names;
  for (const Voice& v : _voices)
    if (v.fadeLeft < 0) names.push_back(v.clip->Name());
  return names;
}

int Mixer::SoundingVoiceCount() const {
  std::lock_guard lock(_mutex);
  return static_cast<int>(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.fadeLeft < 0; }));
}

void Mixer::SetMasterVolume(float volume) {
  std::lock_guard lock(_mutex);
  _master = std::max(0.0f, volume);
}

float Mixer::MasterVolume() const {
  std::lock_guard lock(_mutex);
  return _master;
}

int Mixer::VoiceCount() const {
  std::lock_guard lock(_mutex);
  return static_cast<int>(_voices.size());
}

uint64_t Mixer::RenderedFrames() const {
  std::lock_guard lock(_mutex);
  return _renderedFrames;
}

bool Mixer::MixVoice(Voice& voice, float* out, int frames) const {
  const AudioClip& clip = *voice.clip;
  const float* data = clip.Samples().data();
  const size_t length = clip.Frames();
  const bool stereo = clip.Channels() == 2;
  const float gain = voice.gain * voice.sourceVolume * _master;
  for (int f = 0; f < frames; ++f) {
    if (voice.position >= length) {
      if (!voice.loop || length == 0) return false;
      voice.position = 0;
    }
    float fade = 1.0f;
    if (voice.fadeLeft >= 0) {
      if (voice.fadeLeft == 0) return false;
      fade = static_cast<float>(voice.fadeLeft--) / kStopFadeFrames;
    }
    const float left = stereo ? data[voice.position * 2] : data[voice.position];
    const float right = stereo ? data[voice.position * 2 + 1] : left;
    out[f * 2] += left * gain * fade;
    out[f * 2 + 1] += right * gain * fade;
    ++voice.position;
  }
  return (voice.position < length || voice.loop) && voice.fadeLeft != 0;
}

// The same voice changes as MixVoice over `frames` frames, worked out at once: a one-shot ends
// when it reaches its last frame, a fade when its count runs out, and a loop wraps around.
bool Mixer::AdvanceVoice(Voice& voice, int frames) {
  const auto steps = static_cast<size_t>(frames);
  const size_t length = voice.clip->Frames();
  if (voice.fadeLeft >= 0) {
    if (static_cast<size_t>(voice.fadeLeft) <= steps) return false;
    voice.fadeLeft -= frames;
  }
  if (voice.loop && length > 0) {
    // MixVoice wraps before it plays a frame, so a position at the end counts as the start.
    voice.position = (voice.position + steps - 1) % length + 1;
    return true;
  }
  if (voice.position + steps >= length) return false;
  voice.position += steps;
  return true;
}

template <typename Step>
void Mixer::StepVoices(int frames, Step step) {
  // Finished voices are dropped in place so the rest keep their start order.
  size_t kept = 0;
  for (size_t i = 0; i < _voices.size(); ++i)
    if (step(_voices[i])) {
      if (kept != i) _voices[kept] = std::move(_voices[i]);
      ++kept;
    }
  _voices.erase(_voices.begin() + static_cast<std::ptrdiff_t>(kept), _voices.end());
  _renderedFrames += static_cast<uint64_t>(frames);
}

void Mixer::Render(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
  std::lock_guard lock(_mutex);
  StepVoices(frames, [&](Voice& v) { return MixVoice(v, out, frames); });
  for (size_t i = 0; i < static_cast<size_t>(frames) * kChannels; ++i) out[i] = SoftLimit(out[i]);
}

void Mixer::Advance(int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(_mutex);
  StepVoices(frames, [&](Voice& v) { return AdvanceVoice(v, frames); });
}

}  // namespace shardshot
