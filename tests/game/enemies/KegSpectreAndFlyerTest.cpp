// The keg, the spectre and the flyer on their own: a keg's death blast breaks the enemies in its
// reach and nothing beyond, spares a hostage and goes off once; a spectre's faint phase lets the
// aim ray through while its solid phase stops it, for at most half of each cycle; a flyer stays
// aloft, swoops by distance and loses a knock's speed; the lava giant's ball is thrown and shot
// down, or loses the level left alone; and the faults their content can have.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/DaemonUc.h"
#include "game/enemies/GhostUc.h"
#include "game/enemies/HoverUc.h"
#include "game/enemies/KegBlastUc.h"
#include "game/services/PlayStats.h"
#include "tests/game/enemies/EnemyTestBed.h"

namespace shardshot {
namespace {

using Damage = DamageAnimationType;

class KegSpectreAndFlyer : public EnemyTestBed {
 protected:
  // What a shot looks for: the game's shot layers.
  static constexpr unsigned kShotMask =
      Layers::Mask(Layers::Default) | Layers::Mask(Layers::VisiblePart) | Layers::Mask(Layers::Enemy);
};

TEST_F(KegSpectreAndFlyer, AKegGoesOffAtItsDeathBreakingTheEnemiesInReachAndSparingAHostage) {
  struct Case {
    const char* name;
    bool dies;  // else a heavy hit it survives
    bool exploded;
  };
  float z = 60;
  for (Case c : {Case{"it dies", true, true}, Case{"a heavy hit it survives", false, false}}) {
    SCOPED_TRACE(c.name);
    z += 20;
    EnemyUc& keg = MakeEnemy({60, 0, z}, false);
    BodyColliderUc& kegBody = AddPart(keg.GetTransform(), "Chest", 2, 50);
    keg.center = kegBody.Object().GetTransformRef();
    KegBlastUc& blast = keg.Object().AddComponent<KegBlastUc>();
    blast.radius = 3;
    blast.damage = 100;
    EnemyUc& neighbour = MakeEnemy({62, 0, z}, false);  // its capsule about 1.5 from the keg's body
    BodyColliderUc& near = AddPart(neighbour.GetTransform(), "Chest", 2, 20);
    EnemyUc& beyond = MakeEnemy({65.5f, 0, z}, false);  // its capsule 5 away
    BodyColliderUc& far = AddPart(beyond.GetTransform(), "Chest", 2, 20);
    // A hostage between them, inside the blast: a shot-only target, which no blast reaches.
    SceneObject& hostage = engine->CreateObject("Hostage");
    hostage.SetTag("Hostage");
    hostage.GetTransform().SetPosition({61, 0, z});
    hostage.AddComponent<CapsuleCollider>();
    for (EnemyUc* e : {&keg, &neighbour, &beyond}) Activate(*e);

    const int blasts = PlayStats::Current().kegBlasts;
    if (c.dies) {
      keg.Destroy();
      keg.Destroy();  // death comes once, and so does the blast
    } else {
      keg.ReceiveDamage.Invoke(nullptr);
    }
    EXPECT_EQ(blast.Exploded(), c.exploded);
    EXPECT_EQ(PlayStats::Current().kegBlasts, blasts + (c.exploded ? 1 : 0));
    EXPECT_EQ(near.Removed(), c.exploded) << "100 damage breaks the neighbour's 40";
    EXPECT_FALSE(far.Removed());
    EXPECT_EQ(far.Health(), far.StartHealth()) << "beyond the radius nothing arrives";
    Step();
    EXPECT_TRUE(hostage.GetRef().IsAlive());
    EXPECT_FALSE(neighbour.GetDead() && !c.exploded);
  }
}

TEST_F(KegSpectreAndFlyer, AFaintSpectreLetsTheAimRayThroughAndASolidOneStopsIt) {
  EnemyUc& enemy = MakeEnemy({30, 0, 100}, false);
  BodyColliderUc& part = AddPart(enemy.GetTransform(), "Chest", 2, 50);
  part.Object().SetLayer(Layers::Enemy);
  GhostUc& ghost = enemy.Object().AddComponent<GhostUc>();
  ghost.solidTime = 2;
  ghost.faintTime = 1;
  ghost.fadeTime = 0.25f;
  ghost.driftWidth = 0;
  SceneObject& wall = engine->CreateObject("Wall");
  wall.GetTransform().SetPosition({30, 1, 104});
  wall.AddComponent<BoxCollider>(Vec3(0), Vec3(6, 6, 0.5f));
  const SkinnedMeshRenderer& piece = *part.Object().GetComponentInChildren<SkinnedMeshRenderer>(true);
  // Its pieces on the layer a queue shot follows through, as the voxel builder hangs them.
  for (SkinnedMeshRenderer* r : part.Object().GetComponentsInChildren<SkinnedMeshRenderer>(true))
    r->Object().SetLayer(Layers::VisiblePart);
  Activate(enemy);
  auto seen = [&]() -> SceneObject* {
    auto hit = Physics::Raycast({30, 1, 95}, {0, 0, 1}, 20, kShotMask);
    return hit ? hit->object : nullptr;
  };

  const int fades = PlayStats::Current().ghostFades;
  int frames = 0, faint = 0;
  float firstFaint = -1;
  for (; frames < Frames(9); ++frames) {  // three cycles of 3 s
    Step();
    const float t = static_cast<float>(frames + 2) / 60.0f;  // Activate ran the first frame
    if (ghost.Faint()) {
      ++faint;
      if (firstFaint < 0) firstFaint = t;
      ASSERT_EQ(seen(), &wall) << "faint at " << t << " s: the ray passes through";
      ASSERT_LT(ghost.Visibility(), 0.2f);
      const Material& look = piece.GetMaterial();
      ASSERT_NEAR(look.color.w, ghost.faintOpacity, 1e-4f) << "drawn faint";
      ASSERT_EQ(look.blend, BlendMode::Transparent);
      ASSERT_EQ(piece.Object().Layer(), Layers::IgnoreRaycast) << "no queue shot follows through into it";
      ASSERT_GT(ghost.UntilSolid(), 0);
    } else {
      ASSERT_EQ(seen(), &part.Object()) << "solid at " << t << " s: the ray stops at the body";
      ASSERT_EQ(ghost.UntilSolid(), 0);
      ASSERT_EQ(piece.Object().Layer(), Layers::VisiblePart);
      if (ghost.Visibility() == 1) {
        ASSERT_EQ(piece.GetMaterial().color.w, 1) << "drawn as authored when solid";
      }
    }
  }
  EXPECT_NEAR(firstFaint, 1.75f, 0.05f) << "solid first, then the fade out";
  EXPECT_NEAR(static_cast<float>(faint) / frames, 1.0f / 3, 0.02f);
  EXPECT_EQ(PlayStats::Current().ghostFades, fades + 3);

  // Killed while faint, it dies solid, so its parts break like any enemy's.
  ASSERT_TRUE(StepUntil([&] { return ghost.Faint(); }, Frames(3)));
  Ref<SceneObject> body = part.Object().GetRef();  // the part's component goes with the death
  enemy.Destroy();
  Step();
  ASSERT_TRUE(body.IsAlive());
  EXPECT_EQ(body->Layer(), Layers::Enemy);
}

TEST_F(KegSpectreAndFlyer, AFlyerStaysAloftSwoopsByDistanceAndLosesAKnocksSpeed) {
  HoverUc rule;
  rule.height = 2.2f;
  rule.lowHeight = 0.9f;
  rule.swoopDistance = 10;
  struct Case {
    float distance, height;
  };
  for (Case c : {Case{30, 2.2f}, Case{10, 2.2f}, Case{6, 0.9f + 1.3f * 0.5f}, Case{EnemyUc::ReachDistance, 0.9f},
                 Case{0, 0.9f}}) {
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(rule.HeightAt(c.distance), c.height, 1e-4f);
  }

  // Alone, with no player to close in on, it holds its height; a knock's speed dies away.
  EnemyUc& enemy = MakeEnemy({40, 3, 120}, false);
  Rigidbody& body = enemy.Object().AddComponent<Rigidbody>();
  enemy.Object().AddComponent<BoxCollider>(Vec3(0, 1, 0), Vec3(0.4f, 1.8f, 0.4f));
  HoverUc& hover = enemy.Object().AddComponent<HoverUc>();
  hover.height = 2.2f;
  hover.drag = 4;
  Activate(enemy);
  const float startY = enemy.GetTransform().Position().y;
  body.SetVelocity({3, 0, 0});
  Step(Frames(1));
  EXPECT_NEAR(enemy.GetTransform().Position().y, startY, 0.02f) << "no gravity pulls it down";
  EXPECT_LT(glm::length(body.Velocity()), 3 * 0.05f) << "a knock fades within a second";
  EXPECT_LT(enemy.GetTransform().Position().x, 40 + 3 * 0.3f) << "and carries it less than a metre";
}

// The lava giant's ball, as shipped: thrown by a DaemonUc, it flies at the player; a shot's
// damage bursts it short of the player (shot down, no kill), and one left alone loses the level.
TEST_F(KegSpectreAndFlyer, ALavaBallIsThrownAndShotDownOrLosesTheLevelWhenLeftAlone) {
  SceneObject& player = *engine->FindWithTag("Player");
  const Vec3 at = player.GetTransform().Position();
  for (bool shoot : {true, false}) {
    SCOPED_TRACE(shoot ? "shot down" : "left alone");
    EnemyUc& giant = MakeEnemy(at + Vec3(0, 0, 10), false);
    giant.GetTransform().SetRotation(math::Euler(0, 180, 0));  // facing the player, as it will keep
    giant.stayPut = true;
    giant.player = player.GetRef();
    SceneObject& hand = engine->CreateObject("Hand", &giant.GetTransform());
    hand.GetTransform().SetPosition(at + Vec3(0, 0, 5));
    DaemonUc& thrower = giant.Object().AddComponent<DaemonUc>();
    thrower.ballTemplate = TemplateRef{"props/LavaBall"};
    thrower.ballSpawnPoint = hand.GetTransformRef();
    thrower.reloadTime = 1;
    int loses = 0;
    giant.onLose.AddListener([&] { ++loses; });
    const int thrown = PlayStats::Current().fireBallsThrown, shot = PlayStats::Current().fireBallsShot;
    Activate(giant);
    ASSERT_TRUE(StepUntil([&] { return thrower.Ball() != nullptr; }, Frames(1)));
    EXPECT_EQ(PlayStats::Current().fireBallsThrown, thrown + 1);
    Ref<SceneObject> ball = thrower.Ball()->GetRef();
    EXPECT_EQ(ball->Name(), "LavaBall");
    if (shoot) {
      Step(Frames(0.5f));
      BodyColliderUc* part = ball->GetComponentInChildren<BodyColliderUc>();
      ASSERT_NE(part, nullptr);
      part->Destroy(30, Damage::Default);
      Step(2);
      EXPECT_FALSE(ball.IsAlive()) << "one shot bursts it";
      EXPECT_EQ(PlayStats::Current().fireBallsShot, shot + 1);
      EXPECT_EQ(loses, 0);
    } else {
      ASSERT_TRUE(StepUntil([&] { return loses > 0; }, Frames(4)))
          << "it reaches the player; still " << glm::distance(ball->GetTransform().Position(), at) << " away";
      EXPECT_EQ(PlayStats::Current().fireBallsShot, shot);
    }
    engine->Destroy(giant.Object());
    Step();
  }
}

TEST_F(KegSpectreAndFlyer, ContentFaultsAreNamed) {
  GhostUc longFaint;
  longFaint.solidTime = 1;
  longFaint.faintTime = 2;
  GhostUc longFades;
  longFades.solidTime = 1;
  longFades.faintTime = 0.5f;
  longFades.fadeTime = 0.6f;
  HoverUc climbing;
  climbing.lowHeight = 3;
  climbing.height = 2;
  HoverUc deepSwoop;
  deepSwoop.height = 4;
  deepSwoop.lowHeight = 0.5f;
  const std::pair<const Component*, const char*> cases[] = {
      {&longFaint, "x.faintTime: is longer than solidTime"},
      {&longFades, "x.fadeTime: both fades must fit in solidTime"},
      {&climbing, "x.lowHeight: is above height"},
      {&deepSwoop, "x.lowHeight: lies so far below height"},
  };
  for (const auto& [component, message] : cases) {
    SCOPED_TRACE(message);
    ContentErrors errors;
    component->CheckContent(errors, "enemies/Odd.json", "x");
    ASSERT_FALSE(errors.Empty());
    EXPECT_NE(errors.Messages()[0].find(message), std::string::npos) << errors.Messages()[0];
  }
}

}  // namespace
}  // namespace shardshot
