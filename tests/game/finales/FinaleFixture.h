#pragma once
// The level the sword finale's tests build their swords, launchers and targets in: booted at
// ordinary speed, with no fragments and no stored multiplier before and after each test, and a
// site far above the level, clear of its own objects.
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "game/economy/BonusManager.h"
#include "game/economy/FragmentCounter.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {

class FinaleFixture : public LevelFixture {
 protected:
  static constexpr Vec3 kSite{0, 40, 300};

  void SetUp() override {
    StartLevel();
    Time::Get().timeScale = 1;
    FragmentCounter::ClearFragments();
    BonusManager::SetBonus(1);
  }
  void TearDown() override {
    FragmentCounter::ClearFragments();
    BonusManager::SetBonus(1);
  }
};

}  // namespace shardshot
