#include "engine/audio/SoundBank.h"

#include <fmt/ranges.h>

#include "engine/audio/SoundSynthesizer.h"
#include "engine/core/Log.h"

namespace shardshot {

void SoundBank::Add(std::shared_ptr<const AudioClip> clip) {
  if (!clip) return;
  const std::string name = clip->Name();
  _clips[name] = std::move(clip);
}

void SoundBank::AddGameEffects() {
  for (const auto& clip : SoundSynthesizer::GameEffects()) Add(clip);
}

void SoundBank::AddGameLoops() {
  for (const auto& clip : SoundSynthesizer::GameLoops()) Add(clip);
}

std::shared_ptr<const AudioClip> SoundBank::Find(std::string_view name) const {
  auto it = _clips.find(name);
  return it == _clips.end() ? nullptr : it->second;
}

std::shared_ptr<const AudioClip> SoundBank::Get(std::string_view name) const {
  if (auto clip = Find(name)) return clip;
  Log::Error("Sound bank: no sound named '{}' (known: {})", name, fmt::join(Names(), ", "));
  return nullptr;
}

std::vector<std::string> SoundBank::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, clip] : _clips) names.push_back(name);
  return names;
}

int SoundBank::WriteWavs(const std::filesystem::path& folder) const {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  int written = 0;
  for (const auto& [name, clip] : _clips)
    if (clip->WriteWav((folder / (name + ".wav")).string())) ++written;
  return written;
}

}  // namespace shardshot
