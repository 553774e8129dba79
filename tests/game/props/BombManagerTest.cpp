// The bomb stock: read lazily from saved progress, re-read when a level starts, never negative,
// saved on every change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"
#include "game/props/BombManager.h"

using namespace shardshot;

namespace {

// The store is declared first so it outlives the engine, which flushes it when it shuts down.
class BombTest : public testing::Test {
 protected:
  BombTest() { engine.SetPrefs(&prefs); }
  /// Stores a stock and reads it in, as a level start does.
  void StartLevelWith(int stock) {
    prefs.SetInt("Bomb", stock);
    BombManager::Initialize(-1);
  }

  PrefsStore prefs{":memory:"};
  Engine engine;
};

// The first call of a process must read the saved stock before it changes or saves anything.
// The stock is process-wide, so each case runs in a fresh process (the threadsafe death-test
// style starts the test binary again for it) where nothing has read it yet.
struct FirstUseCase {
  const char* name;
  std::function<void()> call;
  int amount;
  int saved;
};
std::ostream& operator<<(std::ostream& os, const FirstUseCase& c) { return os << c.name; }

class BombFirstUse : public testing::TestWithParam<FirstUseCase> {};

TEST_P(BombFirstUse, ReadsTheSavedStockFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FirstUseCase& c = GetParam();
  EXPECT_EXIT(
      {
        PrefsStore prefs(":memory:");
        Engine engine;
        engine.SetPrefs(&prefs);
        prefs.SetInt("Bomb", 7);
        c.call();
        bool ok = BombManager::GetBombAmount() == c.amount && prefs.GetInt("Bomb", -1) == c.saved;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BombFirstUse,
                         testing::Values(FirstUseCase{"Get", [] { BombManager::GetBombAmount(); }, 7, 7},
                                         FirstUseCase{"Add", [] { BombManager::AddBomb(2); }, 9, 9},
                                         FirstUseCase{"Sub", [] { BombManager::SubBomb(3); }, 4, 4},
                                         FirstUseCase{"Save", [] { BombManager::Save(); }, 7, 7}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BombTest, ALevelStartReReadsTheStockAndOnlyThen) {
  StartLevelWith(3);
  EXPECT_EQ(BombManager::GetBombAmount(), 3);
  prefs.SetInt("Bomb", 8);  // written behind the manager's back
  EXPECT_EQ(BombManager::GetBombAmount(), 3);
  BombManager::Initialize(-1);
  EXPECT_EQ(BombManager::GetBombAmount(), 8);
}

TEST_F(BombTest, AnEmptyStoreReadsAsNoBombsAndSavesThat) {
  prefs.DeleteKey("Bomb");
  BombManager::Initialize(-1);
  EXPECT_EQ(BombManager::GetBombAmount(), 0);
  EXPECT_EQ(prefs.GetInt("Bomb", -1), 0);
}

TEST_F(BombTest, AGivenValueReplacesTheStockAndIsSaved) {
  StartLevelWith(3);
  BombManager::Initialize(12);
  EXPECT_EQ(BombManager::GetBombAmount(), 12);
  EXPECT_EQ(prefs.GetInt("Bomb", -1), 12);
}

TEST_F(BombTest, AddingAndSpendingSaveAndNeverGoBelowZero) {
  const struct {
    int stock;
    int change;  // positive adds, negative spends
    int after;
  } cases[] = {{0, 1, 1}, {3, 10, 13}, {5, 1000, 1005}, {3, -1, 2}, {1, -1, 0}, {0, -1, 0}, {2, -5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stock << " " << c.change);
    StartLevelWith(c.stock);
    if (c.change >= 0) {
      BombManager::AddBomb(c.change);
    } else {
      BombManager::SubBomb(-c.change);
    }
    EXPECT_EQ(BombManager::GetBombAmount(), c.after);
    EXPECT_EQ(prefs.GetInt("Bomb", -1), c.after);
  }
}

TEST_F(BombTest, AnEmptiedStockRefillsFromZero) {
  StartLevelWith(1);
  BombManager::SubBomb(4);
  BombManager::AddBomb(1);
  EXPECT_EQ(BombManager::GetBombAmount(), 1);
}

}  // namespace
