// The life token that listeners, delayed calls and Refs watch: it ends with its owner or when
// expired early, and copies of an owner never share one.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/LifeToken.h"

using namespace shardshot;

namespace {
// An owner that is copied and moved as a value, as systems and services may be.
struct Owner {
  int id = 0;
  LifeToken life;
};
}  // namespace

TEST(LifeToken, AWatcherExpiresWhenItsTokenDiesOrIsExpired) {
  std::weak_ptr<const void> watcher;
  {
    LifeToken token;
    watcher = token.Watch();
    EXPECT_TRUE(token.Alive());
    EXPECT_FALSE(watcher.expired());
  }
  EXPECT_TRUE(watcher.expired()) << "the token died with its owner";

  LifeToken early;
  auto first = early.Watch();
  early.Expire();
  EXPECT_FALSE(early.Alive());
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(early.Watch().expired()) << "a watcher taken after the end starts expired";
  early.Expire();  // a second end changes nothing
  EXPECT_FALSE(early.Alive());
}

TEST(LifeToken, CopiedMovedAndAssignedOwnersEachKeepTheirOwnToken) {
  // Each case makes `second` from or onto `first`, then ends `first`: the watchers of `first`
  // must expire and those of `second` must not, whatever `second` was made with.
  const struct {
    const char* name;
    void (*make)(std::optional<Owner>& first, std::optional<Owner>& second);
  } cases[] = {
      {"copy constructed", [](auto& first, auto& second) { second.emplace(*first); }},
      {"move constructed", [](auto& first, auto& second) { second.emplace(std::move(*first)); }},
      {"copy assigned", [](auto& first, auto& second) { second.emplace(); *second = *first; }},
      {"move assigned", [](auto& first, auto& second) { second.emplace(); *second = std::move(*first); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Owner> first, second;
    first.emplace();
    auto firstWatcher = first->life.Watch();
    c.make(first, second);
    auto secondWatcher = second->life.Watch();
    EXPECT_NE(firstWatcher.lock(), secondWatcher.lock()) << "the two owners share a token";
    EXPECT_TRUE(first->life.Alive()) << "making another owner ended this one";
    first.reset();
    EXPECT_TRUE(firstWatcher.expired()) << "a listener of the gone owner would still run";
    EXPECT_FALSE(secondWatcher.expired());
    EXPECT_TRUE(second->life.Alive());
  }
}

TEST(LifeToken, AnAssignedOwnerKeepsItsListeners) {
  Owner target, source;
  Event<> hub;
  int calls = 0;
  hub.AddListener(target.life.Watch(), [&] { ++calls; });
  target = source;
  hub.Invoke();
  EXPECT_EQ(calls, 1) << "assignment ended the target's listeners";
  target.life.Expire();
  hub.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hub.ListenerCount(), 0u);
}
