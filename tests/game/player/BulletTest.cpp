// Bullets: hidden frames, flight per physics step, removal with and without the explosion, the
// five-second limit, and the shotgun volley.
#include <gtest/gtest.h>

#include "engine/audio/AudioModule.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/BulletUc.h"
#include "tests/game/fixture/LevelFixture.h"

using namespace shardshot;

namespace {

class Bullet : public LevelFixture {
 protected:
  void SetUp() override { StartLevel(); }
  // The template has to load and carry a BulletUc on its root object, since neither is checked
  // before use.
  BulletUc& Spawn(const char* name, Vec3 at = Vec3(0, 5, 0)) {
    auto t = resources.LoadTemplate(name);
    return *t->Instantiate(*engine, at, math::Identity()).GetComponent<BulletUc>();
  }
  // Looks only at clips sounding right now, so it has to be asked soon after the explosion.
  bool KillSounded() const {
    auto names = engine->GetModule<AudioModule>()->GetMixer().SoundingClipNames();
    return std::find(names.begin(), names.end(), "kill") != names.end();
  }
};

TEST_F(Bullet, ADelayedBulletStaysHiddenAndStillForItsFirstTwoFrames) {
  BulletUc& b = Spawn("bullets/TestBullet");
  b.SetTarget(Vec3(0, 0, 1));
  Ref<BulletUc> ref = MakeRef(&b);
  MeshRenderer* mesh = b.GetComponentInChildren<MeshRenderer>(true);
  Vec3 start = b.GetTransform().Position();
  for (int frame = 1; frame <= 2; ++frame) {
    Step();
    SCOPED_TRACE(frame);
    EXPECT_FALSE(mesh->Enabled());
    EXPECT_EQ(b.GetTransform().Position(), start);
  }
  Step();
  EXPECT_TRUE(mesh->Enabled());
  // Flight advances by physics steps of 0.02 s; two frames last 0.033 s, so at least one step
  // falls within them.
  Step(2);
  EXPECT_GT(b.GetTransform().Position().z, start.z);
}

TEST_F(Bullet, AtSpeedFiftyABulletCoversOneUnitPerPhysicsStep) {
  BulletUc& b = Spawn("bullets/PlainBullet");
  b.SetTarget(Vec3(0, 0, 1));
  Vec3 start = b.GetTransform().Position();
  Step(30);  // half a second: 25 steps of 0.02 s
  float travelled = b.GetTransform().Position().z - start.z;
  EXPECT_NEAR(travelled, std::round(travelled), 1e-3) << "whole units only";
  // The margin of one unit allows for a physics step more or less, depending on how the frames
  // fall against the physics clock.
  EXPECT_NEAR(travelled, 25, 1);
}

TEST_F(Bullet, ARemovalAfterADelayExplodesOnceEvenWithoutTheContactFlag) {
  BulletUc& b = Spawn("bullets/TestBullet");
  b.SetTarget(Vec3(0, 0, 1));
  Ref<BulletUc> ref = MakeRef(&b);
  // Half a second is 30 frames: after 25 (0.42 s) the bullet must still be there, after 35 (0.58
  // s) it must be gone. From then on only ref may be asked, as b refers to a removed object.
  b.Destroy(0.5f);
  Step(25);
  ASSERT_TRUE(ref) << "not before the delay";
  Step(10);
  EXPECT_FALSE(ref);
  EXPECT_NE(engine->Find("Boom"), nullptr);
  EXPECT_TRUE(KillSounded());
}

TEST_F(Bullet, AfterFiveSecondsABulletGoesSilently) {
  BulletUc& b = Spawn("bullets/TestBullet");
  // A contact would end the bullet before its time limit, so the flight has to stay clear of
  // colliders; this one goes straight up.
  b.SetTarget(Vec3(0, 1, 0));
  Ref<BulletUc> ref = MakeRef(&b);
  // 298 frames are 4.97 s and the four after them reach 5.03 s, which brackets the limit closely.
  Step(298);
  ASSERT_TRUE(ref);
  Step(4);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine->Find("Boom"), nullptr);
}

TEST_F(Bullet, ABulletNeverGivenADirectionRemovesItselfWhenItShows) {
  Ref<BulletUc> ref = MakeRef(&Spawn("bullets/PlainBullet"));
  Step(2);
  EXPECT_FALSE(ref);
}

TEST_F(Bullet, TouchingATriggerRemovesItWithAnExplosionOnlyWhenItExplodes) {
  const struct {
    const char* bullet;
    bool boom;
  } cases[] = {{"bullets/TestBullet", true}, {"bullets/PlainBullet", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bullet);
    // The first case leaves a Boom behind, which would make the second case's search succeed
    // wrongly. Immediate destruction takes it away before the new bullet is spawned.
    for (SceneObject* o : engine->Objects())
      if (o->Name() == "Boom") engine->DestroyImmediate(*o);
    BulletUc& b = Spawn(c.bullet, Vec3(20, 3, 0));
    Ref<BulletUc> ref = MakeRef(&b);
    SceneObject& wall = engine->CreateObject("Wall");
    wall.GetTransform().SetPosition(Vec3(20, 3, 3));
    wall.AddComponent<BoxCollider>().SetSize(Vec3(4, 4, 0.5f));
    b.SetTarget(Vec3(0, 0, 1));
    // Sixty frames are one second, far below the five-second limit, so a bullet gone by then was
    // removed by the contact.
    ASSERT_TRUE(StepUntil([&] { return !ref; }, 60));
    EXPECT_EQ(engine->Find("Boom") != nullptr, c.boom);
    engine->DestroyImmediate(wall);
  }
}

TEST_F(Bullet, AShotgunShellFansOutEightPelletsAndEightFlashes) {
  Spawn("bullets/Shell");
  Step();
  int pellets = 0, flashes = 0;
  for (SceneObject* o : engine->Objects()) {
    // Each comparison adds 0 or 1, so the sums count the objects with exactly that name.
    pellets += o->Name() == "Pellet";
    flashes += o->Name() == "Flash";
  }
  EXPECT_EQ(pellets, 8);
  EXPECT_EQ(flashes, 8);
}

}  // namespace
