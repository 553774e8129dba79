#pragma once
// The game's sound effects, made from noise, oscillators, filters and a small room reverb when
// the game starts: no sound files ship. Every effect comes out the same, sample for sample, on
// every run.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace shardshot {

class SoundSynthesizer {
 public:
  /// Names of every effect: shotgun_shot, crossbow_shot, rocks_1, rocks_2, steps (a seamless
  /// walking loop), kill, win, pump_1, pump_2, key, cannon_shot.
  static const std::vector<std::string>& EffectNames();
  /// Synthesizes the named effect afresh; null for an unknown name.
  static std::shared_ptr<const AudioClip> Make(std::string_view name);
  /// Every effect, in the order of EffectNames, synthesized once per process and then shared.
  static const std::vector<std::shared_ptr<const AudioClip>>& GameEffects();
};

}  // namespace shardshot
