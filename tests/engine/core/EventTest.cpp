// Parameterless and one-argument events: order, removal, and listeners whose owner is gone.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

using namespace shardshot;

namespace {
// Listeners change a local variable captured by reference, and each test checks it after Invoke.
// Owner is an empty component whose life token ties a listener to a scene object.
struct Owner : Component {
  SHARDSHOT_COMPONENT(Owner)
};
}  // namespace

TEST(Event, ListenersRunInTheOrderAdded) {
  Event<> clicked;
  std::string order;
  clicked.AddListener([&] { order += "a"; });
  clicked.AddListener([&] { order += "b"; });
  clicked.AddListener([&] { order += "c"; });
  clicked.Invoke();
  EXPECT_EQ(order, "abc");
  clicked.RemoveAllListeners();
  clicked.Invoke();
  EXPECT_EQ(order, "abc");
}

TEST(Event, OneArgumentReachesEveryListener) {
  Event<int> died;
  int sum = 0;
  died.AddListener([&](int v) { sum += v; });
  died.AddListener([&](int v) { sum += 10 * v; });
  died.Invoke(2);
  EXPECT_EQ(sum, 22);
}

TEST(Event, AListenerWhoseOwnerIsGoneIsNeverCalled) {
  Engine engine;
  Event<> hub;
  int calls = 0;
  auto& keep = engine.CreateObject("Keep").AddComponent<Owner>();
  auto& gone = engine.CreateObject("Gone");
  auto& owner = gone.AddComponent<Owner>();
  hub.AddListener(owner.Life(), [&] { calls += 100; });
  hub.AddListener(keep.Life(), [&] { calls += 1; });
  // Destroying the object at once ends its token before Invoke; if its listener still ran, calls
  // would be 101.
  engine.DestroyImmediate(gone);
  hub.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hub.ListenerCount(), 1u);
}

TEST(Event, ChangesDuringInvokeApplyToTheNextInvoke) {
  Event<> e;
  int calls = 0;
  e.AddListener([&] {
    ++calls;
    e.AddListener([&] { calls += 10; });
  });
  e.Invoke();
  EXPECT_EQ(calls, 1);
  e.Invoke();
  // The second Invoke runs the first listener, 1 + 1 = 2, and the one added last time, 2 + 10 =
  // 12. The listener added now waits for a third.
  EXPECT_EQ(calls, 12);
}
