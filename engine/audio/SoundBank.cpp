/*
 * Effects wait as futures in one map and move to the finished clips when Find or Prepare asks for
 * them. Find collects a pending effect first, then checks the finished clips, and only then
 * synthesizes an offered loop through Prepare. Get adds the error log to Find. These lookups are
 * const yet fill the mutable maps.
 */
#include "engine/audio/SoundBank.h"

#include <fmt/ranges.h>

#include <algorithm>

#include "engine/audio/SoundSynthesizer.h"
#include "engine/core/Log.h"

namespace shardshot {

void SoundBank::Add(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  const std::string name = clip->Name();
  // Otherwise the next lookup would let the background effect overwrite the clip added here.
  _pending.erase(name);
  _clips[name] = std::move(clip);
}

void SoundBank::AddGameEffects() {
  const auto& names = SoundSynthesizer::EffectNames();
  const auto& effects = SoundSynthesizer::EffectsInBackground();
  for (size_t i = 0; i < names.size(); ++i) {
    // Keeps the name in one map, so Names lists it once and Find takes the new effect.
    _clips.erase(names[i]);
    _pending[names[i]] = effects[i];
  }
}

bool SoundBank::TakePending(std::string_view name) const {
  auto it = _pending.find(name);
  if (it == _pending.end()) return false;
  // Blocks until the effect is made; if making it threw, get throws again and the entry stays
  // pending.
  _clips[it->first] = it->second.get();
  _pending.erase(it);
  return true;
}

void SoundBank::AddGameLoops() { _loopsOffered = true; }

bool SoundBank::IsOfferedLoop(std::string_view name) const {
  if (!_loopsOffered) return false;
  const auto& loops = SoundSynthesizer::LoopNames();
  return std::find(loops.begin(), loops.end(), name) != loops.end();
}

void SoundBank::Prepare(const std::vector<std::string>& names) const {
  std::vector<std::string> wanted;
  for (const std::string& name : names)
    if (!TakePending(name) && _clips.find(name) == _clips.end() && IsOfferedLoop(name)) wanted.push_back(name);
  if (wanted.empty()) return;
  const auto clips = SoundSynthesizer::Loops(wanted);
  for (size_t i = 0; i < wanted.size(); ++i) _clips[wanted[i]] = clips[i];
}

std::shared_ptr<const AudioClip> SoundBank::Find(std::string_view name) const {
  TakePending(name);
  auto it = _clips.find(name);
  if (it != _clips.end()) return it->second;
  if (!IsOfferedLoop(name)) return nullptr;
  Prepare({std::string(name)});
  // IsOfferedLoop found the name in LoopNames, so Prepare has stored an entry for it.
  return _clips.find(name)->second;
}

std::shared_ptr<const AudioClip> SoundBank::Get(std::string_view name) const {
  if (auto clip = Find(name)) return clip;
  Log::Error("Sound bank: no sound named '{}' (known: {})", name, fmt::join(Names(), ", "));
  return nullptr;
}

std::vector<std::string> SoundBank::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, clip] : _clips) names.push_back(name);
  for (const auto& [name, clip] : _pending) names.push_back(name);
  if (_loopsOffered)
    for (const std::string& loop : SoundSynthesizer::LoopNames())
      if (_clips.find(loop) == _clips.end()) names.push_back(loop);
  std::sort(names.begin(), names.end());
  return names;
}

int SoundBank::WriteWavs(const std::filesystem::path& folder) const {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  int written = 0;
  // Collects pending effects and makes offered loops first, since the writing loop walks only
  // _clips.
  Prepare(Names());
  for (const auto& [name, clip] : _clips)
    if (clip->WriteWav((folder / (name + ".wav")).string())) ++written;
  return written;
}

}  // namespace shardshot
