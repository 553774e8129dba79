#pragma once
// The sword fragments collected in a level, for the whole run: loose body pieces and destroyed
// parts add them, the sword finale spends them, and a won level clears them.
#include "engine/core/Event.h"

namespace shardshot {

class FragmentCounter {
 public:
  FragmentCounter() = delete;

  /// Raised after every change of the count.
  static inline Event<> refreshMoneyEvent;

  /// Adds one fragment.
  static void AddFragment();
  /// Spends one fragment.
  static void SubFragment();
  /// Fragments available.
  static int GetFragments() { return _fragments; }
  /// Empties the count.
  static void ClearFragments();

 private:
  static inline int _fragments = 0;
};

}  // namespace shardshot
