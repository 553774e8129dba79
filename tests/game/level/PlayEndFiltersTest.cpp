// The end-of-play markers as one set: each of the six is reported on its own and stops play,
// the level's other events do not, and closing the shop removes only the shop's markers.
#include <gtest/gtest.h>

#include "engine/ecs/Injector.h"
#include "engine/ecs/World.h"
#include "game/level/PlayEndFilters.h"

using namespace shardshot;

namespace {

class PlayEnd : public testing::Test {
 protected:
  PlayEnd() {
    Injector in(world, objects, "PlayEndTest");
    ends.Inject(in);
  }
  // world and objects are declared before ends, so they are built first and destroyed last. The
  // constructor body injects ends when all three already exist, and the injector itself lasts only
  // as long as that body.
  World world;
  Injector::Objects objects;
  PlayEndFilters ends;
};

struct MarkerCase {
  const char* name;
  Entity (*add)(World&);
  // A pointer to member lets one loop read a different flag of PlayEnds for each case.
  bool PlayEnds::*flag;
};

TEST_F(PlayEnd, EachMarkerIsReportedOnItsOwnAndStopsPlayUntilItGoes) {
  const MarkerCase cases[] = {
      {"lose", [](World& w) { return w.NewEntityWith(LoseEvent{}); }, &PlayEnds::lose},
      {"hostage kill", [](World& w) { return w.NewEntityWith(HostageKillEvent{}); }, &PlayEnds::hostageKill},
      {"win", [](World& w) { return w.NewEntityWith(WinEvent{}); }, &PlayEnds::win},
      {"shop", [](World& w) { return w.NewEntityWith(ShopEvent{}); }, &PlayEnds::shop},
      {"bonus", [](World& w) { return w.NewEntityWith(BonusEvent{}); }, &PlayEnds::bonus},
      {"end game", [](World& w) { return w.NewEntityWith(EndGameEvent{}); }, &PlayEnds::endGame},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Entity marker = c.add(world);
    const PlayEnds now = ends.Now();
    EXPECT_TRUE(now.Any());
    // The addresses are equal only for the case under test, so with the win marker present the six
    // expected flags are false, false, true, false, false, false.
    for (const MarkerCase& o : cases)
      EXPECT_EQ(now.*(o.flag), &o == &c) << o.name;
    // The same world serves all the cases, so a marker left behind would raise a second flag in
    // the next one.
    world.DelEntity(marker);
    EXPECT_FALSE(ends.Now().Any()) << "play goes on once the marker is gone";
  }
}

TEST_F(PlayEnd, TheLevelsOtherEventsLeavePlayGoing) {
  world.NewEntityWith(ContinueEvent{});
  world.NewEntityWith(EndGameFlyEvent{});
  world.NewEntityWith(KillEnemyEvent{1});
  world.NewEntityWith(CameraMoveEvent{1});
  world.NewEntityWith(SkipGoldenEvent{});
  world.NewEntityWith(SpawnGoldenEvent{});
  // All six events are still in the world here, so one check covers them together.
  EXPECT_FALSE(ends.Now().Any());
}

TEST_F(PlayEnd, ClosingTheShopDeletesEveryShopMarkerAndNothingElse) {
  world.NewEntityWith(ShopEvent{});
  // With two markers, a close that deleted only the first would leave a count of 1.
  world.NewEntityWith(ShopEvent{});
  Entity lost = world.NewEntityWith(LoseEvent{});
  ends.CloseShop();
  EXPECT_EQ(world.Count<ShopEvent>(), 0u);
  EXPECT_FALSE(ends.Now().shop);
  EXPECT_TRUE(world.IsAlive(lost));
  EXPECT_TRUE(ends.Now().lose);
}

}  // namespace
