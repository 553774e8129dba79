#pragma once
// The game's one seeded random generator. Same seed, same sequence, on every machine: the
// arithmetic is done here rather than by the standard distributions, whose results vary.
#include <cstdint>

namespace shardshot {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  /// An integer from [min, max); min when max <= min.
  int Range(int min, int max);
  /// A real from [min, max].
  float Range(float min, float max);
  /// A real from [0, 1].
  float Value();
  uint64_t NextU64();

  /// The current engine's generator.
  static Random& Get();

 private:
  uint64_t _s[4];
};

}  // namespace shardshot
