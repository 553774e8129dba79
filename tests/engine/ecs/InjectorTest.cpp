/*
 * Checks how a system's fields are filled when its group is initialised. Most tests build a world
 * and a group, add a system, hand over shared objects where the case needs them and call Init,
 * which passes the system an Injector to bind its fields. A field with no object of its type stays
 * null and leaves a warning. The tests read those from a LogCapture, which must be opened before
 * the call that logs.
 */
#include "engine/ecs/Injector.h"

#include "engine/core/Log.h"
#include "engine/ecs/SystemGroup.h"

#include <gtest/gtest.h>

#include <memory>

namespace shardshot {
namespace {

struct Touch {};
struct Bonus {};
struct CameraRig {
  int id = 0;
};
struct Gun {
  int id = 0;
};
struct Catalogue {};
struct Screen {};
// Handed over as a Hud it leaves a Screen field null; handed over through Inject<Screen> the same
// object fills it.
struct Hud : Screen {};

class ShooterSystem : public System {
 public:
  void Inject(Injector& in) override {
    in(world);
    in(touches);
    in(calmTouches);
    in(rig);
    in(gun);
    in(catalogue);
    // A second field of the same missing type: one warning per field would give 2 where the test
    // expects 1.
    in(otherCatalogue);
    in(screen);
  }
  void Init() override {
    // Every field is in place before any Init runs.
    readyAtInit = world && touches.IsBound() && rig && gun;
  }
  std::string Name() const override { return "ShooterSystem"; }

  World* world = nullptr;
  Filter<Touch> touches;
  Filter<Inc<Touch>, Exc<Bonus>> calmTouches;
  CameraRig* rig = nullptr;
  // Filled from a Gun handed over as non-const, so the const on the field does not get in the way
  // of the match.
  const Gun* gun = nullptr;
  Catalogue* catalogue = nullptr;
  Catalogue* otherCatalogue = nullptr;
  Screen* screen = nullptr;
  bool readyAtInit = false;
};

// Leaves Name alone, so a warning about it has to fall back on the class name.
class NamelessSystem : public System {
 public:
  void Inject(Injector& in) override { in(catalogue); }
  Catalogue* catalogue = nullptr;
};

// The warnings are read from a capture, so they need not reach the console.
class InjectorTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetQuiet(true); }
};

TEST_F(InjectorTest, FieldsReceiveTheWorldBoundFiltersAndObjectsOfTheirType) {
  World world;
  world.NewEntityWith(Touch{});
  // The second Touch entity also carries Bonus, so touches counts 2 while calmTouches, which
  // excludes Bonus, counts 1.
  world.Add<Bonus>(world.NewEntityWith(Touch{}));
  CameraRig rig{1};
  Gun firstGun{1};
  Gun secondGun{2};
  Hud hud;
  SystemGroup group(world);
  auto& shooter = group.Add(std::make_unique<ShooterSystem>());
  group.Inject(&rig).Inject(&firstGun).Inject(&secondGun).Inject(&hud);
  LogCapture log;
  group.Init();

  EXPECT_EQ(shooter.world, &world);
  EXPECT_EQ(shooter.touches.Count(), 2u);
  EXPECT_EQ(shooter.calmTouches.Count(), 1u);
  EXPECT_EQ(shooter.rig, &rig);
  EXPECT_EQ(shooter.gun, &secondGun) << "a later object of the same type replaces the earlier";
  EXPECT_TRUE(shooter.readyAtInit);

  // Never injected, and a derived object does not stand in for its base.
  EXPECT_EQ(shooter.catalogue, nullptr);
  EXPECT_EQ(shooter.screen, nullptr);
  EXPECT_EQ(log.Count("ShooterSystem: no shared object of type shardshot::(anonymous namespace)::Catalogue"), 1)
      << "one warning for the two fields of that type";
  EXPECT_EQ(log.Count("ShooterSystem: no shared object of type shardshot::(anonymous namespace)::Screen"), 1);
  EXPECT_EQ(log.Lines().size(), 2u);
  for (const LogLine& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Warning);
}

TEST_F(InjectorTest, AnObjectHandedOverAsItsBaseFillsBaseFields) {
  World world;
  Hud hud;
  SystemGroup group(world);
  auto& shooter = group.Add(std::make_unique<ShooterSystem>());
  group.Inject<Screen>(&hud);
  LogCapture log;
  group.Init();
  EXPECT_EQ(shooter.screen, &hud);
  EXPECT_FALSE(log.Contains("Screen"));
}

TEST_F(InjectorTest, WarningsNameASystemByItsClassByDefault) {
  World world;
  SystemGroup group(world);
  group.Add(std::make_unique<NamelessSystem>());
  LogCapture log;
  group.Init();
  EXPECT_TRUE(log.Contains("shardshot::(anonymous namespace)::NamelessSystem: no shared object of type "
                           "shardshot::(anonymous namespace)::Catalogue was injected"))
      << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

TEST_F(InjectorTest, ANullObjectIsReportedWhenHandedOver) {
  World world;
  SystemGroup group(world);
  LogCapture log;
  // The cast gives the null a type: a bare nullptr names none, and the message could not say
  // CameraRig.
  group.Inject(static_cast<CameraRig*>(nullptr));
  EXPECT_TRUE(log.Contains("the shared shardshot::(anonymous namespace)::CameraRig handed over is null"));
}

}  // namespace
}  // namespace shardshot
