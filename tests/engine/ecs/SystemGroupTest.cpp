/*
 * Checks the life of a system group: its phases, the calls it refuses and the removal of one-frame
 * components. Systems are added first, then Init runs Inject on all of them before any Init, Run
 * may repeat, and Destroy ends the group by hand or when it goes out of scope. JournalSystem
 * records the phases as text, while PingWatcher counts the events it can see in each run. Both
 * write into vectors owned by the test.
 */
#include "engine/ecs/SystemGroup.h"

#include "engine/ecs/Filter.h"
#include "engine/ecs/Injector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shardshot {
namespace {

struct Ping {};
struct Pong {};
struct Score {
  int value = 0;
};

// Writes each phase it goes through to a shared journal.
class JournalSystem : public System {
 public:
  JournalSystem(std::string name, std::vector<std::string>& journal) : _name(std::move(name)), _journal(journal) {}
  // The group owns its systems, and each writes here as it dies. The journal must therefore be
  // declared before the group, so that it outlives it.
  ~JournalSystem() override { _journal.push_back(_name + ".~"); }
  void Inject(Injector&) override { _journal.push_back(_name + ".Inject"); }
  void Init() override { _journal.push_back(_name + ".Init"); }
  void Run() override { _journal.push_back(_name + ".Run"); }
  void Destroy() override { _journal.push_back(_name + ".Destroy"); }
  std::string Name() const override { return _name; }

 private:
  std::string _name;
  std::vector<std::string>& _journal;
};

TEST(SystemGroupTest, PhasesRunInTheOrderSystemsWereAdded) {
  World world;
  std::vector<std::string> journal;
  SystemGroup group(world);
  group.Add(std::make_unique<JournalSystem>("A", journal));
  group.Add(std::make_unique<JournalSystem>("B", journal));
  group.Init();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Inject", "B.Inject", "A.Init", "B.Init"}));
  journal.clear();
  group.Run();
  group.Run();
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Run", "B.Run", "A.Run", "B.Run"}));
  journal.clear();
  group.Destroy();
  // Every Destroy comes before the first destructor, so B can still reach A while it shuts down.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Destroy", "B.Destroy", "A.~", "B.~"}));
  journal.clear();
  group.Destroy();
  EXPECT_TRUE(journal.empty());
}

TEST(SystemGroupTest, GoingOutOfScopeDestroysAnInitialisedGroup) {
  World world;
  std::vector<std::string> journal;
  {
    SystemGroup group(world);
    group.Add(std::make_unique<JournalSystem>("A", journal));
    group.Init();
    // Empties the journal so that whatever it holds after the closing brace was written by the
    // group's destructor.
    journal.clear();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"A.Destroy", "A.~"}));
}

TEST(SystemGroupTest, OutOfOrderUseIsRefused) {
  World world;
  std::vector<std::string> journal;
  SystemGroup group(world);
  group.Add(std::make_unique<JournalSystem>("A", journal));
  EXPECT_THROW(group.Run(), EcsError);
  // Tried before Init, while the group still takes systems, so the null pointer is the only reason
  // to refuse.
  EXPECT_THROW(group.Add(std::unique_ptr<JournalSystem>()), EcsError);
  group.Init();
  EXPECT_THROW(group.Init(), EcsError);
  EXPECT_THROW(group.Add(std::make_unique<JournalSystem>("late", journal)), EcsError);
  EXPECT_THROW(group.OneFrame<Ping>(), EcsError);
  group.Destroy();
  // A plain try block, as the wording is checked too: it must name both the state needed and the
  // state found.
  try {
    group.Run();
    ADD_FAILURE() << "no error";
  } catch (const EcsError& error) {
    EXPECT_STREQ(error.what(), "SystemGroup::Run needs a group initialised, but it is destroyed");
  }
}

// Counts the pings it sees at the start of each run; optionally sends one afterwards.
class PingWatcher : public System {
 public:
  // Runs are numbered from 1, since _run is raised before it is compared; a sendOnRun of 0
  // therefore never sends.
  PingWatcher(std::vector<int>& seen, int sendOnRun) : _seen(seen), _sendOnRun(sendOnRun) {}
  void Inject(Injector& in) override {
    in(_world);
    in(_pings);
  }
  void Run() override {
    ++_run;
    // Counting comes before sending, so a sender does not see its own ping in the run that makes
    // it.
    _seen.push_back(static_cast<int>(_pings.Count()));
    if (_run == _sendOnRun) _world->NewEntityWith(Ping{});
  }

 private:
  World* _world = nullptr;
  Filter<Ping> _pings;
  std::vector<int>& _seen;
  int _sendOnRun;
  int _run = 0;
};

TEST(SystemGroupTest, OneFrameComponentsReachOnlyTheSystemsAfterTheirMaker) {
  constexpr int kBetweenRuns = -1;
  struct Case {
    const char* name;
    int sender;  // index of the system that sends a ping in run 1, or kBetweenRuns
    std::vector<std::vector<int>> seen;  // per run, per system
  };
  // In the first case index 1 is system 2: systems 1 and 2 have counted before the ping exists and
  // read 0, 3 and 4 read 1, and by run 2 it is gone. The last system's ping has nobody after it,
  // so no one sees it. A ping sent between runs is there for all four in the next run only.
  const std::vector<Case> cases = {
      {"sent by system 2 during the run", 1, {{0, 0, 1, 1}, {0, 0, 0, 0}}},
      {"sent by the last system", 3, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"sent between runs", kBetweenRuns, {{1, 1, 1, 1}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    World world;
    SystemGroup group(world);
    // Sized before the watchers are made: each keeps a reference to its own element, which growing
    // the outer vector would leave dangling.
    std::vector<std::vector<int>> seen(4);
    // Only the sender gets 1, its sending run. kBetweenRuns is -1 and matches no index, so in that
    // case no system sends.
    for (int i = 0; i < 4; ++i) group.Add(std::make_unique<PingWatcher>(seen[i], i == c.sender ? 1 : 0));
    group.OneFrame<Ping>();
    group.Init();
    if (c.sender == kBetweenRuns) world.NewEntityWith(Ping{});
    group.Run();
    group.Run();
    // The watchers store by system and then run, the table by run and then system, hence the
    // swapped indices.
    for (int run = 0; run < 2; ++run)
      for (int system = 0; system < 4; ++system)
        EXPECT_EQ(seen[system][run], c.seen[run][system])
            << c.name << ": run " << run + 1 << ", system " << system + 1;
    EXPECT_EQ(world.Count<Ping>(), 0u) << c.name;
    EXPECT_EQ(world.AliveCount(), 0u) << c.name << ": event entities end with their event";
  }
}

TEST(SystemGroupTest, OneFrameRemovalLeavesOtherComponentsAlone) {
  World world;
  SystemGroup group(world);
  group.OneFrame<Ping>().OneFrame<Pong>();
  group.Init();
  // Loses its Ping but lives on through its Score. The Pong entity below has nothing else and
  // ends, which leaves 2 alive: carrier and lasting.
  const Entity carrier = world.NewEntityWith(Score{3});
  world.Add<Ping>(carrier);
  world.NewEntityWith(Pong{});
  const Entity lasting = world.NewEntityWith(Score{4});
  group.Run();
  EXPECT_EQ(world.Count<Ping>(), 0u);
  EXPECT_EQ(world.Count<Pong>(), 0u);
  EXPECT_EQ(world.Get<Score>(carrier).value, 3);
  EXPECT_EQ(world.Get<Score>(lasting).value, 4);
  EXPECT_EQ(world.AliveCount(), 2u);
}

}  // namespace
}  // namespace shardshot
