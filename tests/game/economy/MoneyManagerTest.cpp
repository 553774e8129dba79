// The balance: adding, checking and spending, what is saved, and the change announcements.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"
#include "game/economy/MoneyManager.h"

using namespace shardshot;

namespace {

// The store is declared first so it outlives the engine, which flushes it when it shuts down.
class MoneyTest : public testing::Test {
 protected:
  // Hands the in-memory store to the engine, so what MoneyManager saves can be read and set
  // directly through prefs and nothing reaches the disk.
  MoneyTest() { engine.SetPrefs(&prefs); }

  /// Counts OnMoneyChange raises for the length of the test.
  int& CountChanges() {
    // The event is reached through the class and not through the fixture, while the listener
    // captures this; the token given along with it therefore belongs to the fixture.
    MoneyManager::OnMoneyChange.AddListener(_listenerLife, [this] { ++_changes; });
    // Returned by reference, so the caller sees the changes that are announced later. A copy would
    // stay at its value of this moment.
    return _changes;
  }

  PrefsStore prefs{":memory:"};
  Engine engine;

 private:
  std::shared_ptr<const char> _listenerLife = std::make_shared<const char>(0);
  int _changes = 0;
};

enum class Op { Add, Sub, Has };

struct MoneyCase {
  const char* name;
  int start;
  Op op;
  int value;
  bool result;  // SubMoney / HasMoney
  int balance;
  int changes;
};

// GoogleTest prints a failing case with this operator; without it the struct would appear as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const MoneyCase& c) { return os << c.name; }

class MoneyOps : public MoneyTest, public testing::WithParamInterface<MoneyCase> {};

TEST_P(MoneyOps, ChangeTheBalanceAndAnnounceOnlyRealChanges) {
  const MoneyCase& c = GetParam();
  // The starting balance goes straight into the store, before the listener is added, so it is not
  // counted as a change.
  prefs.SetInt("Money", c.start);
  int& changes = CountChanges();
  // The Add branch sets no result, so its rows expect this starting value.
  bool result = true;
  switch (c.op) {
    case Op::Add: MoneyManager::AddMoney(c.value); break;
    case Op::Sub: result = MoneyManager::SubMoney(c.value); break;
    case Op::Has: result = MoneyManager::HasMoney(c.value); break;
  }
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(MoneyManager::GetMoney(), c.balance);
  EXPECT_EQ(prefs.GetInt("Money", -1), c.balance);
  EXPECT_EQ(changes, c.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyOps,
    testing::Values(MoneyCase{"AddToEmpty", 0, Op::Add, 50, true, 50, 1},
                    MoneyCase{"AddNegative", 100, Op::Add, -30, true, 70, 1},
                    MoneyCase{"AddBelowZero", 10, Op::Add, -30, true, -20, 1},
                    MoneyCase{"SubExactlyAll", 50, Op::Sub, 50, true, 0, 1},
                    MoneyCase{"SubPart", 250, Op::Sub, 100, true, 150, 1},
                    MoneyCase{"SubTooMuch", 50, Op::Sub, 51, false, 50, 0},
                    MoneyCase{"SubFromNothing", 0, Op::Sub, 1, false, 0, 0},
                    MoneyCase{"HasExactly", 50, Op::Has, 50, true, 50, 0},
                    MoneyCase{"HasTooLittle", 49, Op::Has, 50, false, 49, 0}),
    [](const testing::TestParamInfo<MoneyCase>& i) { return std::string(i.param.name); });

TEST_F(MoneyTest, AFreshInstallHasNoMoneyAndWritesNothingUntilItChanges) {
  EXPECT_EQ(MoneyManager::GetMoney(), 0);
  EXPECT_EQ(MoneyManager::GetMoneyString(), "0$");
  EXPECT_FALSE(MoneyManager::HasMoney(1));
  // Asking for the balance, its text or whether it covers a price must not create the key.
  EXPECT_FALSE(prefs.HasKey("Money"));
}

TEST_F(MoneyTest, TheStringIsTheBalanceFollowedByTheSymbol) {
  MoneyManager::AddMoney(250);
  EXPECT_EQ(MoneyManager::GetMoneySymbol(), "$");
  EXPECT_EQ(MoneyManager::GetMoneyString(), "250$");
}

TEST_F(MoneyTest, ListenersSeeTheNewBalanceWhenTheyAreCalled) {
  // Added before the listener, so 80 is not among the seen values. Then 80 - 30 gives 50 and 50 +
  // 5 gives 55; the last purchase, of 1000, is refused and calls nobody.
  MoneyManager::AddMoney(80);
  std::vector<int> seen;
  auto life = std::make_shared<const char>(0);
  MoneyManager::OnMoneyChange.AddListener(life, [&] { seen.push_back(MoneyManager::GetMoney()); });
  MoneyManager::SubMoney(30);
  MoneyManager::AddMoney(5);
  MoneyManager::SubMoney(1000);
  EXPECT_EQ(seen, (std::vector<int>{50, 55}));
}

}  // namespace
