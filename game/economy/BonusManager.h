#pragma once
// The multiplier won in a bonus finale, kept for the whole run until the level-complete sequence
// consumes it: each stored value multiplies exactly one level reward.
namespace shardshot {

class BonusManager {
 public:
  BonusManager() = delete;

  /// Stores the multiplier of the finale target that was hit.
  static void SetBonus(int multiply) { _bonusMultiply = multiply; }
  /// Returns the stored multiplier and resets it to 1.
  static int GetBonusMultiply();
  /// The stored multiplier, left in place (what the next level reward will use).
  static int StoredBonusMultiply() { return _bonusMultiply; }

 private:
  static inline int _bonusMultiply = 1;
};

}  // namespace shardshot
