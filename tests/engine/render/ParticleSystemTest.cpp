/*
 * Throws particle bursts from presets or hand-set fields and checks them through the live particle
 * list or the instances they hand to the renderer. Settings on the burst are changed before Play,
 * which throws at once; where Play is not called, engine steps start the system. Simulate then
 * moves time on by a chosen amount, so a particle can be caught at an exact age. Authored settings
 * are tested apart from this, on systems with no scene object.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"

namespace shardshot {
namespace {

class ParticleSystemTest : public testing::RenderFixture {
 protected:
  // Gives each burst an object of its own, placed and turned before the component is added. The
  // object owns the component, so the returned reference is good only while that object lives.
  ParticleSystem& MakeBurst(ParticlePreset preset, const Vec3& position = Vec3(0), const Vec3& euler = Vec3(0)) {
    SceneObject& o = engine.CreateObject("Burst");
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles(euler);
    return o.AddComponent<ParticleSystem>(preset);
  }
};

TEST_F(ParticleSystemTest, EveryPresetMakesAVisibleBurstThatDiesOut) {
  for (ParticlePreset preset : {ParticlePreset::Explosion, ParticlePreset::MuzzleFlash, ParticlePreset::Sparks,
                                ParticlePreset::Smoke, ParticlePreset::Confetti}) {
    SCOPED_TRACE(EnumNames<ParticlePreset>::names[static_cast<int>(preset)]);
    ParticleSystem& ps = MakeBurst(preset);
    engine.Step();  // starts and throws the burst
    EXPECT_EQ(static_cast<int>(ps.Particles().size()), ps.burst.count);
    std::vector<InstanceData> instances;
    ps.AppendInstances(instances);
    EXPECT_EQ(instances.size(), ps.Particles().size());
    // Just past the longest lifetime a particle can draw, so even the last one must be gone.
    ps.Simulate(ps.burst.lifetimeMax + 0.01f);
    EXPECT_TRUE(ps.Particles().empty());
  }
}

TEST_F(ParticleSystemTest, ParticlesFlyIntoTheConeAndFall) {
  ParticleSystem& ps = MakeBurst(ParticlePreset::Custom, Vec3(0, 5, 0), Vec3(0, 90, 0));  // forward is +x
  ps.burst.count = 200;
  ps.burst.spread = 20;
  ps.burst.gravity = 10;
  // Equal limits take chance out of the lifetime, and ten seconds keeps the burst alive through
  // the second simulated below.
  ps.burst.lifetimeMin = ps.burst.lifetimeMax = 10;
  ps.Play();
  // The cosine falls as the angle grows, so a larger dot product means closer to the axis; the
  // extra half degree over the spread of 20 absorbs rounding.
  for (const auto& p : ps.Particles())
    EXPECT_GT(glm::dot(glm::normalize(p.velocity), Vec3(1, 0, 0)), std::cos(20.5f * math::Deg2Rad));
  std::vector<float> heights;
  for (int i = 0; i < 60; ++i) ps.Simulate(1 / 60.0f);
  float meanY = 0;
  for (const auto& p : ps.Particles()) meanY += p.position.y / ps.Particles().size();
  // Gravity 10 gives a fall of 0.5 * 10 * 1² = 5; asking for 3 leaves room for the throw and the
  // stepping.
  EXPECT_LT(meanY, 5 - 3);  // about half of g t² for one second
}

TEST_F(ParticleSystemTest, ColourFollowsTheKeysOverLife) {
  ParticleSystem& ps = MakeBurst(ParticlePreset::Custom);
  ps.burst.count = 1;
  ps.burst.lifetimeMin = ps.burst.lifetimeMax = 1;
  ps.burst.colors = {Color(1, 0, 0, 1), Color(0, 0, 1, 0)};
  ps.burst.sizeStart = 1;
  ps.burst.sizeEnd = 3;
  ps.burst.sizeJitter = 0;
  ps.Play();
  // Half of a lifetime of 1, so red goes 1 to 0.5, blue 0 to 0.5 and alpha 1 to 0.5.
  ps.Simulate(0.5f);
  std::vector<InstanceData> out;
  ps.AppendInstances(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].color.x, 0.5f, 1e-4);
  EXPECT_NEAR(out[0].color.z, 0.5f, 1e-4);
  EXPECT_NEAR(out[0].color.w, 0.5f, 1e-4);
  // The length of the matrix's first column is the scale along x: 1 + (3 - 1) * 0.5 = 2, exact
  // because size jitter is off.
  EXPECT_NEAR(glm::length(Vec3(out[0].model[0])), 2, 1e-4);  // halfway from size 1 to 3
}

TEST_F(ParticleSystemTest, RepeatingBurstsKeepComingAndSingleOnesCanRemoveTheirObject) {
  ParticleSystem& repeating = MakeBurst(ParticlePreset::Sparks);
  repeating.repeatInterval = 0.25f;
  ParticleSystem& once = MakeBurst(ParticlePreset::MuzzleFlash);
  once.destroyWhenDone = true;
  // Taken before the frames run: the plain reference dangles once the object is destroyed, while
  // this one turns false.
  Ref<SceneObject> onceObject = once.Object().GetRef();
  engine.RunFrames(60);  // one second
  EXPECT_FALSE(onceObject) << "the flash's object should be gone once its particles died";
  EXPECT_FALSE(repeating.Particles().empty());
}

TEST_F(ParticleSystemTest, ParticlesDoNotTouchTheGamesRandomNumbers) {
  // A twin with the same seed predicts the engine's next number; one draw by the particles from
  // the engine's generator would put the two out of step.
  Random reference;
  reference.Seed(42);
  engine.GetRandom().Seed(42);
  MakeBurst(ParticlePreset::Explosion).repeatInterval = 0.1f;
  engine.RunFrames(30);
  EXPECT_EQ(engine.GetRandom().Range(0, 1000000), reference.Range(0, 1000000));
}

TEST_F(ParticleSystemTest, AuthoredPresetIsFilledInThenOverridden) {
  ParticleSystem ps;
  ContentErrors errors;
  nlohmann::json j = {{"preset", "Confetti"}, {"burst", {{"count", 7}}}, {"repeatInterval", 2}};
  Fields f(j, "content/test.json", "", errors);
  ps.Describe(f);
  EXPECT_TRUE(f.Finish()) << (errors.Empty() ? "" : errors.Messages()[0]);
  EXPECT_EQ(ps.burst.count, 7);
  EXPECT_TRUE(ps.burst.randomColor);  // from the preset
  EXPECT_EQ(ps.repeatInterval, 2);

  ParticleSystem bad;
  nlohmann::json wrong = {{"preset", "Fireworks"}};
  // The collector is shared with the valid case above, so the newest message is the one to read.
  Fields g(wrong, "content/test.json", "", errors);
  bad.Describe(g);
  ASSERT_FALSE(errors.Empty());
  EXPECT_NE(errors.Messages().back().find("Fireworks"), std::string::npos);
}

}  // namespace
}  // namespace shardshot
