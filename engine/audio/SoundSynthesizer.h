#pragma once
// The game's sound effects, and the music and ambience loops of each land, made from noise,
// oscillators, filters and a small room reverb when the game starts: no sound files ship. Every
// sound comes out the same, sample for sample, on every run.
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace shardshot {

class SoundSynthesizer {
 public:
  /// Names of every effect: shotgun_shot, crossbow_shot, rocks_1, rocks_2, steps (a seamless
  /// walking loop), kill, win, pump_1, pump_2, key, cannon_shot, ui_tap (a button press).
  static const std::vector<std::string>& EffectNames();
  /// Synthesizes the named effect afresh; null for an unknown name.
  static std::shared_ptr<const AudioClip> Make(std::string_view name);
  /// Every effect, in the order of EffectNames, synthesized once per process and then shared.
  static const std::vector<std::shared_ptr<const AudioClip>>& GameEffects();
  /// The same effects, made by two background workers from the first call on: start-up goes on
  /// while they are made, and whoever needs one waits only for that one.
  static const std::vector<std::shared_future<std::shared_ptr<const AudioClip>>>& EffectsInBackground();

  /// Names of every loop: music_LAND and ambience_LAND for meadow, autumn, desert, snow and
  /// daemon. A loop's last sample runs on into its first, so it repeats without a click.
  static const std::vector<std::string>& LoopNames();
  /// Synthesizes the named loop afresh; null for an unknown name.
  static std::shared_ptr<const AudioClip> MakeLoop(std::string_view name);
  /// The named loops (null for an unknown name), each synthesized once per process on its first
  /// request and then shared; the ones not made yet are made side by side.
  static std::vector<std::shared_ptr<const AudioClip>> Loops(const std::vector<std::string>& names);
};

}  // namespace shardshot
