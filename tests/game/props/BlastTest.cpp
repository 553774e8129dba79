// Blasts in a booted level: the blast handles at most 150 colliders and removes its object; a
// barrel hit by a shot (only once play has started) blasts its radius once with its damage,
// breaks boxes there, tells the tasks, leaves its effect and goes, and a barrel beside it stays;
// a thrown bomb blasts ten units with overwhelming damage two seconds of game time after it
// appears, and not while the game is paused.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "game/base/GEventPool.h"
#include "game/level/GameEvents.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/player/StartButtonUc.h"
#include "game/props/AreaDestroyerUc.h"
#include "game/props/BarrelUc.h"
#include "game/props/BombExplosionUc.h"
#include "game/props/BoxUc.h"
#include "game/screens/EmitterUc.h"
#include "game/services/PlayStats.h"
#include "game/startup/EcsStartup.h"
#include "tests/game/fixture/LevelFixture.h"

namespace shardshot {
namespace {

// A blast target that only remembers what it took.
class Struck : public Component, public BlastTarget {
  SHARDSHOT_COMPONENT(Struck)
 public:
  void Destroy(int damage, DamageAnimationType type) override { hits.push_back({damage, type}); }
  struct Hit {
    int damage;
    DamageAnimationType type;
  };
  std::vector<Hit> hits;
};

// Far above the level, where nothing of its own is within any blast.
constexpr Vec3 kSite{0, 60, 200};

class Blasts : public LevelFixture {
 protected:
  void SetUp() override {
    StartLevel();
    Time::Get().timeScale = 1;
  }
  // A small collider `offset` from the site carrying T.
  template <typename T>
  T& Place(const Vec3& offset, const std::string& name = "Target") {
    SceneObject& o = engine->CreateObject(name);
    o.GetTransform().SetPosition(kSite + offset);
    o.AddComponent<BoxCollider>().SetSize(Vec3(0.05f));
    return o.AddComponent<T>();
  }
  Ref<BarrelUc> PlaceBarrel(const Vec3& offset) {
    auto barrel = resources.Load(TemplateRef{"props/Barrel"});
    if (!barrel) throw std::runtime_error("the test barrel did not load");
    return MakeRef(barrel->Instantiate(*engine, kSite + offset, math::Identity()).GetComponent<BarrelUc>());
  }
  int Count(std::string_view name) const {
    int n = 0;
    for (SceneObject* o : engine->Objects()) n += o->Name() == name && !o->IsDestroyed();
    return n;
  }
  // Starts play as a player does with the starter gun: a shot at the 3D start button.
  void StartPlay() {
    Startup().emitterUc->spawnGun.Invoke();
    Step();
    StartButtonUc* button = engine->FindObjectOfType<StartButtonUc>();
    ASSERT_NE(button, nullptr);
    ShotResolution::Resolve(Guns(), ShotAt(button->Object()));
    Step();
    ASSERT_TRUE(Guns().GameStarted());
  }
  ShotHit ShotAt(SceneObject& target) {
    ShotHit shot;
    shot.hitObject = target.GetRef();
    shot.hit.point = target.GetTransform().Position();
    shot.distance = 10;
    shot.gun = MakeRef(engine->FindObjectOfType<GunUc>());
    return shot;
  }
};

TEST_F(Blasts, ABlastHandlesTheFirst150CollidersOnlyAndRemovesItsObject) {
  std::vector<Struck*> targets;
  for (int i = 0; i < 160; ++i) targets.push_back(&Place<Struck>(Vec3((i % 16) * 0.1f, (i / 16) * 0.1f, 0)));
  Step();
  AreaDestroyerUc::Blast(*engine, kSite, 5, 40, DamageAnimationType::Reactor);
  int struck = 0;
  for (Struck* t : targets) {
    ASSERT_LE(t->hits.size(), 1u) << "each collider is hit once";
    if (t->hits.empty()) continue;
    ++struck;
    EXPECT_EQ(t->hits[0].damage, 40);
    EXPECT_EQ(t->hits[0].type, DamageAnimationType::Reactor);
  }
  EXPECT_EQ(struck, static_cast<int>(AreaDestroyerUc::MaxColliders));
  Step();
  EXPECT_EQ(Count(AreaDestroyerUc::ObjectName), 0) << "the blast's object goes with it";
}

TEST_F(Blasts, ADefaultBarrelStrikesAndBreaksWithinOneUnitOnly) {
  struct Case {
    float distance;
    bool reached;
  };
  const Case cases[] = {{0.3f, true}, {0.95f, true}, {1.1f, false}, {2.5f, false}};
  StartPlay();
  std::vector<std::pair<Struck*, BoxUc*>> placed;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each pair on its own side of the barrel, so the blast sphere alone decides.
    const float angle = static_cast<float>(i) * 1.5708f;
    const Vec3 dir(std::cos(angle), 0, std::sin(angle));
    const Vec3 beside(std::cos(angle + 0.4f), 0, std::sin(angle + 0.4f));
    placed.push_back({&Place<Struck>(dir * cases[i].distance), &Place<BoxUc>(beside * cases[i].distance, "Box")});
  }
  Ref<BarrelUc> barrel = PlaceBarrel(Vec3(0));
  ASSERT_TRUE(barrel);
  EXPECT_EQ(barrel->radius, 1.0f);
  EXPECT_EQ(barrel->damage, 30);
  Step();
  auto events = std::make_shared<int>(0);
  GEventPool::AddListener<AchievementEvents::BarrelDamageEvent>([events](const auto&) { ++*events; });
  const int exploded = PlayStats::Current().barrelsExploded;
  const int booms = Count("Boom");

  // Two hits in one frame (a shotgun's pellets) set it off once.
  SceneObject& object = barrel->Object();
  ShotResolution::Resolve(Guns(), ShotAt(object));
  ShotResolution::Resolve(Guns(), ShotAt(object));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].distance);
    const auto& [part, box] = placed[i];
    ASSERT_EQ(part->hits.size(), cases[i].reached ? 1u : 0u);
    if (cases[i].reached) {
      EXPECT_EQ(part->hits[0].damage, 30);
      EXPECT_EQ(part->hits[0].type, DamageAnimationType::Barrel);
    }
    EXPECT_EQ(box->Broken(), cases[i].reached);
  }
  EXPECT_EQ(*events, 1) << "the tasks hear of it once";
  EXPECT_EQ(PlayStats::Current().barrelsExploded - exploded, 1);
  EXPECT_EQ(Count("Boom") - booms, 1) << "its explosion effect";
  Step();
  EXPECT_FALSE(barrel) << "the barrel goes";
}

TEST_F(Blasts, ABarrelShotBeforePlayOrBesideAnotherSetsOffOnlyItself) {
  Ref<BarrelUc> first = PlaceBarrel(Vec3(0));
  Ref<BarrelUc> second = PlaceBarrel(Vec3(0.7f, 0, 0));  // well inside the first one's blast
  Struck& part = Place<Struck>(Vec3(0.2f, 0.5f, 0.2f));
  Step();
  ShotResolution::Resolve(Guns(), ShotAt(first->Object()));
  Step();
  EXPECT_TRUE(first) << "before play a barrel is no target";
  EXPECT_TRUE(part.hits.empty());

  StartPlay();
  ShotResolution::Resolve(Guns(), ShotAt(first->Object()));
  Step(2);
  EXPECT_FALSE(first);
  ASSERT_TRUE(second) << "a barrel in another's blast stays standing";
  EXPECT_EQ(part.hits.size(), 1u) << "the part between them was hit by the one blast only";
  ShotResolution::Resolve(Guns(), ShotAt(second->Object()));
  Step();
  EXPECT_FALSE(second) << "and still explodes when shot itself";
  EXPECT_EQ(part.hits.size(), 2u);
}

TEST_F(Blasts, AThrownBombBlastsTenUnitsTwoSecondsOfGameTimeLater) {
  Struck& near = Place<Struck>(Vec3(9.5f, 0, 0));
  Struck& far = Place<Struck>(Vec3(0, 0, 10.5f));
  SceneObject& bomb = engine->CreateObject("ThrownBomb");
  bomb.GetTransform().SetPosition(kSite);
  bomb.AddComponent<BombExplosionUc>().explosionTemplate = TemplateRef{"effects/Boom"};
  Ref<SceneObject> thrown = bomb.GetRef();
  const int booms = Count("Boom");

  // A pause (time scale 0) holds the fuse, however long it lasts in real time.
  Step();
  Time::Get().timeScale = 0;
  Step(5 * 60);
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(near.hits.empty());
  Time::Get().timeScale = 1;

  Step(static_cast<int>(1.9f * 60));
  EXPECT_TRUE(thrown) << "not before two seconds";
  EXPECT_TRUE(near.hits.empty());
  Step(12);
  EXPECT_FALSE(thrown);
  ASSERT_EQ(near.hits.size(), 1u);
  EXPECT_EQ(near.hits[0].damage, 10000);
  EXPECT_EQ(near.hits[0].type, DamageAnimationType::Barrel);
  EXPECT_TRUE(far.hits.empty()) << "ten units and no further";
  EXPECT_EQ(Count("Boom") - booms, 1);
}

}  // namespace
}  // namespace shardshot
