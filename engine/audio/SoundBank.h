#pragma once
// Clips by name. The audio module fills one with the game's synthesized effects, which are made
// in the background while the game starts up, and offers the lands' loops, which are made the
// first time they are looked up (a level needs only its own land's pair, so start-up stays
// quick); sources and the game's sound manager look their clips up here. Looking up an effect not
// made yet waits for that one effect: its length decides when its voice ends, so a sound asked
// for early still starts and ends on the frames it would have had.
#include <filesystem>
#include <future>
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
  /// Adds every effect of the game (SoundSynthesizer), made in the background.
  void AddGameEffects();
  /// Offers the music and ambience loops of every land: each is synthesized on its first lookup.
  void AddGameLoops();
  /// Makes the named loops now, side by side, so that looking them up afterwards costs nothing.
  void Prepare(const std::vector<std::string>& names) const;

  /// The named clip, or null. A loop offered but not made yet is made now.
  std::shared_ptr<const AudioClip> Find(std::string_view name) const;
  /// The named clip; an unknown name is logged as an error (listing the known ones) and gives null.
  std::shared_ptr<const AudioClip> Get(std::string_view name) const;
  bool Has(std::string_view name) const {
    return _clips.find(name) != _clips.end() || _pending.find(name) != _pending.end() || IsOfferedLoop(name);
  }
  /// Every name, sorted.
  std::vector<std::string> Names() const;

  /// Writes each clip as NAME.wav into `folder` (for listening to the synthesizer); returns how
  /// many were written.
  int WriteWavs(const std::filesystem::path& folder) const;

 private:
  bool IsOfferedLoop(std::string_view name) const;
  /// Moves a clip still being made into the clips once it is made (waiting for it); false when
  /// none of that name is under way.
  bool TakePending(std::string_view name) const;

  // Loops join when first looked up: the bank's contents do not change, only when they are made.
  mutable std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> _clips;
  // Effects still being made in the background, by name.
  mutable std::map<std::string, std::shared_future<std::shared_ptr<const AudioClip>>, std::less<>> _pending;
  bool _loopsOffered = false;
};

}  // namespace shardshot
