#pragma once
// Clips by name. The audio module fills one with the game's synthesized effects and loops at start-up;
// sources and the game's sound manager look their clips up here.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace shardshot {

class SoundBank {
 public:
  /// Adds the clip under its name, replacing any clip of that name.
  void Add(std::shared_ptr<const AudioClip> clip);
  /// Synthesizes every effect of the game (SoundSynthesizer) into the bank.
  void AddGameEffects();
  /// Synthesizes the music and ambience loops of every land into the bank.
  void AddGameLoops();

  /// The named clip, or null.
  std::shared_ptr<const AudioClip> Find(std::string_view name) const;
  /// The named clip; an unknown name is logged as an error (listing the known ones) and gives null.
  std::shared_ptr<const AudioClip> Get(std::string_view name) const;
  bool Has(std::string_view name) const { return _clips.find(name) != _clips.end(); }
  /// Every name, sorted.
  std::vector<std::string> Names() const;

  /// Writes each clip as NAME.wav into `folder` (for listening to the synthesizer); returns how
  /// many were written.
  int WriteWavs(const std::filesystem::path& folder) const;

 private:
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> _clips;
};

}  // namespace shardshot
