// The message bus: registry rules, exact-type delivery, order, and listeners of objects that
// are gone.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "game/base/GEventPool.h"

using namespace shardshot;

namespace {
// Exercises the message bus through throwaway event types, whose C++ type alone decides who hears
// them. Each test registers lambdas that write into local variables, publishes, and checks those
// locals straight after SendMessage, which works because delivery finishes before the call
// returns. The registry is static and shared by the tests, so the fixture empties it around each
// one. Some tests also read the registry entries directly, to check what a publish or a
// subscription leaves behind.
struct PauseEvent {};
enum class BodyPart { Head, Hand, Leg, Chest };
struct ShootTheBodyPartEvent {
  BodyPart ShootBodyPartType;
};
struct BaseEvent {};
struct DerivedEvent : BaseEvent {};
struct LateEvent {
  int n;
};
struct Listener : Component {
  SHARDSHOT_COMPONENT(Listener)
};

class GEventPoolTest : public testing::Test {
 protected:
  // Tests that expect exactly one registry entry need an empty registry at the start, whatever ran
  // before them.
  void SetUp() override { GEventPool::Clear(); }
  // The listeners hold references to locals of the finished test body, so they must go before
  // anything publishes again. TearDown also runs when an ASSERT ends the body early.
  void TearDown() override { GEventPool::Clear(); }
};
}  // namespace

TEST_F(GEventPoolTest, FiveSubscribersAreCalledInOrderBeforeSendReturns) {
  std::string order;
  for (char c : std::string("abcde"))
    GEventPool::AddListener<PauseEvent>([&order, c](const PauseEvent&) { order += c; });
  GEventPool::SendMessage(PauseEvent{});
  EXPECT_EQ(order, "abcde");
  ASSERT_EQ(GEventPool::UEvents().size(), 1u);
  // An entry opened by a subscription keeps HasObject false even after a publish; the next test
  // gets true by publishing first.
  EXPECT_FALSE(GEventPool::UEvents()[0].HasObject);
}

TEST_F(GEventPoolTest, APublishBeforeAnySubscriberIsRecordedAndNotReplayed) {
  GEventPool::SendMessage(LateEvent{1});
  ASSERT_EQ(GEventPool::UEvents().size(), 1u);
  EXPECT_TRUE(GEventPool::UEvents()[0].HasObject);
  EXPECT_EQ(GEventPool::UEvents()[0].EventType, std::type_index(typeid(LateEvent)));
  std::vector<int> got;
  GEventPool::AddListener<LateEvent>([&](const LateEvent& e) { got.push_back(e.n); });
  EXPECT_TRUE(got.empty());  // the earlier publish is not delivered
  GEventPool::SendMessage(LateEvent{2});
  EXPECT_EQ(got, std::vector<int>{2});
  EXPECT_EQ(GEventPool::UEvents().size(), 1u);  // the listener joined the recorded entry
}

TEST_F(GEventPoolTest, PayloadsArriveInPublishOrder) {
  std::vector<BodyPart> got;
  GEventPool::AddListener<ShootTheBodyPartEvent>(
      [&](const ShootTheBodyPartEvent& e) { got.push_back(e.ShootBodyPartType); });
  GEventPool::SendMessage(ShootTheBodyPartEvent{BodyPart::Head});
  GEventPool::SendMessage(ShootTheBodyPartEvent{BodyPart::Leg});
  EXPECT_EQ(got, (std::vector<BodyPart>{BodyPart::Head, BodyPart::Leg}));
}

TEST_F(GEventPoolTest, DeliveryIsByExactTypeOnly) {
  int base = 0;
  GEventPool::AddListener<BaseEvent>([&](const BaseEvent&) { ++base; });
  // A DerivedEvent would convert to const BaseEvent& in an ordinary call, so a count of 0 shows
  // that the bus matches the type itself and ignores inheritance.
  GEventPool::SendMessage(DerivedEvent{});
  EXPECT_EQ(base, 0);
  GEventPool::SendMessage(BaseEvent{});
  EXPECT_EQ(base, 1);
}

TEST_F(GEventPoolTest, SubscribingTwiceRunsTwice) {
  int calls = 0;
  auto fn = [&](const PauseEvent&) { ++calls; };
  GEventPool::AddListener<PauseEvent>(fn);
  GEventPool::AddListener<PauseEvent>(fn);
  GEventPool::SendMessage(PauseEvent{});
  EXPECT_EQ(calls, 2);
}

TEST_F(GEventPoolTest, AThrowingListenerEndsTheDeliveryAndReachesThePublisher) {
  std::string order;
  GEventPool::AddListener<PauseEvent>([&](const PauseEvent&) { order += "a"; });
  GEventPool::AddListener<PauseEvent>([&](const PauseEvent&) { throw std::runtime_error("boom"); });
  GEventPool::AddListener<PauseEvent>([&](const PauseEvent&) { order += "c"; });
  EXPECT_THROW(GEventPool::SendMessage(PauseEvent{}), std::runtime_error);
  EXPECT_EQ(order, "a");
}

TEST_F(GEventPoolTest, ListenersOfDestroyedOwnersAreSkippedAndLeaveTheRegistry) {
  Engine engine;
  auto& old = engine.CreateObject("OldLevel").AddComponent<Listener>();
  auto& fresh = engine.CreateObject("NewLevel").AddComponent<Listener>();
  std::string calls;
  GEventPool::AddListener<PauseEvent>(old, [&](const PauseEvent&) { calls += "old"; });
  GEventPool::AddListener<PauseEvent>(fresh, [&](const PauseEvent&) { calls += "new"; });
  engine.DestroyImmediate(old.Object());
  GEventPool::SendMessage(PauseEvent{});
  EXPECT_EQ(calls, "new");
  // Two listeners were registered, and by the time the publish returns only the living owner's is
  // left.
  EXPECT_EQ(GEventPool::UEvents()[0]._events.size(), 1u);
}

TEST_F(GEventPoolTest, AListenerSubscribingDuringDeliveryWaitsForTheNextPublish) {
  int late = 0;
  GEventPool::AddListener<PauseEvent>([&](const PauseEvent&) {
    GEventPool::AddListener<PauseEvent>([&](const PauseEvent&) { ++late; });
    GEventPool::AddListener<LateEvent>([](const LateEvent&) {});  // grows the registry mid-delivery
  });
  GEventPool::SendMessage(PauseEvent{});
  EXPECT_EQ(late, 0);
  GEventPool::SendMessage(PauseEvent{});
  // The second publish also adds one more late listener, which waits in its turn, so the count is
  // 1 and not 2.
  EXPECT_EQ(late, 1);
}
