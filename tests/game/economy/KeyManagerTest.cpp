// Keys: the saved count, the keys collected in the current level, and the change announcements.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/PrefsStore.h"
#include "game/economy/KeyManager.h"

using namespace shardshot;

namespace {

// The store is declared first so it outlives the engine, which flushes it when it shuts down.
class KeyTest : public testing::Test {
 protected:
  KeyTest() {
    engine.SetPrefs(&prefs);
    KeyManager::NewLevel();  // the collected count is process-wide; each test is a new level
    KeyManager::KeyChanged.AddListener(_life, [this] { ++changes; });
  }

  PrefsStore prefs{":memory:"};
  Engine engine;
  int changes = 0;

 private:
  std::shared_ptr<const char> _life = std::make_shared<const char>(0);
};

TEST_F(KeyTest, AFreshInstallHoldsNoKeys) {
  EXPECT_EQ(KeyManager::GetKeyCount(), 0);
  EXPECT_EQ(KeyManager::GetAddedKey(), 0);
  EXPECT_FALSE(prefs.HasKey("Key"));
}

TEST_F(KeyTest, AddingAKeySavesItCountsItForTheLevelAndAnnouncesIt) {
  prefs.SetInt("Key", 2);
  KeyManager::AddKey();
  KeyManager::AddKey();
  EXPECT_EQ(KeyManager::GetKeyCount(), 4);
  EXPECT_EQ(prefs.GetInt("Key", -1), 4);
  EXPECT_EQ(KeyManager::GetAddedKey(), 2);
  EXPECT_EQ(changes, 2);
}

TEST_F(KeyTest, SpendingNeedsEnoughKeysAndChangesNothingOtherwise) {
  const struct {
    int held;
    int spend;
    bool spent;
    int left;
  } cases[] = {{3, 1, true, 2}, {3, 3, true, 0}, {2, 3, false, 2}, {0, 1, false, 0}, {5, 0, true, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << ", spend " << c.spend);
    prefs.SetInt("Key", c.held);
    changes = 0;
    EXPECT_EQ(KeyManager::SubKey(c.spend), c.spent);
    EXPECT_EQ(KeyManager::GetKeyCount(), c.left);
    EXPECT_EQ(changes, c.spent ? 1 : 0);
  }
}

TEST_F(KeyTest, ANewLevelRestartsTheCollectedCountButKeepsTheKeys) {
  KeyManager::AddKey();
  KeyManager::SubKey(1);
  EXPECT_EQ(KeyManager::GetAddedKey(), 1);  // spending does not undo a collection
  KeyManager::AddKey();
  KeyManager::NewLevel();
  EXPECT_EQ(KeyManager::GetAddedKey(), 0);
  EXPECT_EQ(KeyManager::GetKeyCount(), 1);
  KeyManager::AddKey();
  EXPECT_EQ(KeyManager::GetAddedKey(), 1);
}

}  // namespace
