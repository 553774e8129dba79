// Where a run's log goes: beside the saved progress, named after it, and never onto the store.
#include <gtest/gtest.h>

#include "app/RunLog.h"

using namespace shardshot;

TEST(RunLog, TheLogLiesBesideTheStoreAndIsNeverTheStore) {
  const struct {
    const char* prefs;
    const char* log;
  } cases[] = {
      {"/home/p/.local/share/shardshot/progress.db", "/home/p/.local/share/shardshot/progress.log"},
      {"build/play/progress.db", "build/play/progress.log"},
      {"p.db", "p.log"},
      {"/tmp/store", "/tmp/store.log"},
      {"/tmp/odd.log", "/tmp/odd.log.log"},  // replacing the extension would name the store itself
      {"/tmp/two.dots.db", "/tmp/two.dots.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogPathFor(c.prefs).string(), c.log) << c.prefs;
}
