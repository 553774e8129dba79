#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundSynthesizer.h"

namespace shardshot {
namespace {

struct Expected {
  const char* name;
  float minLength, maxLength;  // seconds
  float peakWithin;            // seconds from the start to the loudest sample; 0: no limit
};

// What the game expects of each effect. Hits and shots must peak at once: a late peak makes a
// shot feel laggy.
constexpr Expected kEffects[] = {
    {"shotgun_shot", 0.8f, 1.2f, 0.02f},
    {"crossbow_shot", 0.6f, 1.0f, 0.03f},
    {"rocks_1", 0.5f, 0.9f, 0.025f},
    {"rocks_2", 1.0f, 1.5f, 0.025f},
    {"steps", 0.9f, 1.1f, 0},
    {"kill", 0.4f, 0.8f, 0.015f},
    {"win", 1.5f, 2.5f, 0},
    {"pump_1", 0.2f, 0.4f, 0},
    {"pump_2", 0.2f, 0.4f, 0},
    {"key", 0.8f, 1.3f, 0},
    {"cannon_shot", 1.5f, 2.5f, 0.02f},
    {"ui_tap", 0.05f, 0.15f, 0.01f},
};

float PeakTime(const AudioClip& clip) {
  const auto& s = clip.Samples();
  const auto loudest = std::max_element(s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
  return static_cast<float>((loudest - s.begin()) / clip.Channels()) / AudioClip::kSampleRate;
}

// Root mean square of frames [first, first + count).
float RmsOf(const AudioClip& clip, size_t first, size_t count) {
  double sum = 0;
  for (size_t f = first; f < first + count; ++f)
    for (int c = 0; c < clip.Channels(); ++c) sum += static_cast<double>(clip.Sample(f, c)) * clip.Sample(f, c);
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count * clip.Channels())));
}

TEST(SoundSynthesizerTest, EveryEffectIsAudibleWithinFullScaleAndOfItsIntendedLength) {
  std::set<std::string> covered;
  for (const Expected& e : kEffects) {
    SCOPED_TRACE(e.name);
    covered.insert(e.name);
    const auto clip = SoundSynthesizer::Make(e.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), e.name);
    EXPECT_GE(clip->Length(), e.minLength);
    EXPECT_LE(clip->Length(), e.maxLength);
    EXPECT_GT(clip->Rms(), 0.03f);
    EXPECT_GT(clip->Peak(), 0.3f);
    for (float s : clip->Samples()) ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << s;
    if (e.peakWithin > 0) {
      EXPECT_LE(PeakTime(*clip), e.peakWithin);
    }
    // The end is faded: no click when a clip stops.
    const size_t tail = AudioClip::kSampleRate / 200;
    EXPECT_LT(RmsOf(*clip, clip->Frames() - tail, tail), 0.005f);
  }
  EXPECT_EQ(covered,
            std::set<std::string>(SoundSynthesizer::EffectNames().begin(), SoundSynthesizer::EffectNames().end()))
      << "every effect needs a row in the table above";
  EXPECT_EQ(SoundSynthesizer::Make("no_such_effect"), nullptr);
}

TEST(SoundSynthesizerTest, TheFootstepLoopIsSilentAtItsSeam) {
  const auto steps = SoundSynthesizer::Make("steps");
  const size_t edge = AudioClip::kSampleRate / 100;  // 10 ms either side of the loop point
  EXPECT_LT(RmsOf(*steps, 0, edge), 1e-3f);
  EXPECT_LT(RmsOf(*steps, steps->Frames() - edge, edge), 1e-3f);
  EXPECT_LT(std::abs(steps->Samples().front() - steps->Samples().back()), 1e-3f);
}

TEST(SoundSynthesizerTest, EffectsAreTheSameEveryRunAndAllDifferent) {
  const auto& shared = SoundSynthesizer::GameEffects();
  ASSERT_EQ(shared.size(), SoundSynthesizer::EffectNames().size());
  for (size_t i = 0; i < shared.size(); ++i) {
    const auto fresh = SoundSynthesizer::Make(SoundSynthesizer::EffectNames()[i]);
    EXPECT_EQ(shared[i]->Name(), fresh->Name());
    EXPECT_EQ(shared[i]->Samples(), fresh->Samples()) << fresh->Name() << " changed between two syntheses";
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(shared[i]->Samples(), shared[j]->Samples()) << shared[i]->Name() << " and " << shared[j]->Name();
  }
}

// The effects join the bank while they are still being made; a clip added by hand afterwards
// wins over the one on its way, whenever that one is done.
TEST(SoundSynthesizerTest, TheBankHoldsEveryEffectByName) {
  SoundBank bank;
  bank.AddGameEffects();
  EXPECT_EQ(bank.Names().size(), SoundSynthesizer::EffectNames().size());
  const auto own = std::make_shared<AudioClip>("kill", 1, std::vector<float>{0.25f});
  bank.Add(own);
  EXPECT_EQ(bank.Names().size(), SoundSynthesizer::EffectNames().size());
  for (size_t i = 0; i < SoundSynthesizer::EffectNames().size(); ++i) {
    const std::string& name = SoundSynthesizer::EffectNames()[i];
    ASSERT_TRUE(bank.Has(name)) << name;
    const auto clip = bank.Find(name);
    EXPECT_EQ(clip->Name(), name);
    EXPECT_EQ(clip, name == "kill" ? own : SoundSynthesizer::GameEffects()[i]) << name << ": made once and shared";
  }
  SoundBank later;
  later.Add(std::make_shared<AudioClip>("kill", 1, std::vector<float>{0.25f}));
  later.AddGameEffects();
  const auto& names = SoundSynthesizer::EffectNames();
  const auto kill = static_cast<size_t>(std::find(names.begin(), names.end(), "kill") - names.begin());
  EXPECT_EQ(later.Find("kill"), SoundSynthesizer::GameEffects().at(kill)) << "the game's effects replace a clip of their name";
}

// The land loops repeat for as long as a level lasts: the jump from the last sample back to the
// first must be no bigger than the steps the loop takes anywhere else, or every repeat clicks.
// A loop faded out at its end (a plain effect's finish) or cut off mid-note fails this.
TEST(SoundSynthesizerTest, EveryLoopRunsOnFromItsLastSampleIntoItsFirst) {
  ASSERT_EQ(SoundSynthesizer::LoopNames().size(), 10u);
  for (const std::string& name : SoundSynthesizer::LoopNames()) {
    SCOPED_TRACE(name);
    const auto clip = SoundSynthesizer::MakeLoop(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), name);
    EXPECT_GE(clip->Length(), 3.0f);
    EXPECT_LE(clip->Length(), 12.0f);  // a few bars: start-up stays quick
    EXPECT_GT(clip->Rms(), 0.02f);
    for (float s : clip->Samples()) ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << s;
    const size_t last = clip->Frames() - 1;
    for (int c = 0; c < clip->Channels(); ++c) {
      float largestStep = 0;
      for (size_t f = 1; f <= last; ++f)
        largestStep = std::max(largestStep, std::abs(clip->Sample(f, c) - clip->Sample(f - 1, c)));
      const float seam = std::abs(clip->Sample(0, c) - clip->Sample(last, c));
      EXPECT_LE(seam, largestStep);
      EXPECT_LT(seam, 0.05f);
      // The seam is not silence: the loop sounds right through it rather than fading away.
      EXPECT_GT(RmsOf(*clip, last - 441, 441), 0.002f);
    }
    const auto shared = SoundSynthesizer::Loops({name, name});
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0], shared[1]) << "made once, then shared";
    EXPECT_EQ(shared[0]->Samples(), clip->Samples()) << "changed between two syntheses";
  }
  EXPECT_EQ(SoundSynthesizer::MakeLoop("music_nowhere"), nullptr);
}

// The bank offers every loop from the start but makes one only when it is first looked up.
TEST(SoundSynthesizerTest, TheBankMakesALoopOnItsFirstLookupAndKeepsIt) {
  SoundBank bank;
  bank.AddGameEffects();
  EXPECT_FALSE(bank.Has("music_meadow")) << "loops are not offered until asked to be";
  bank.AddGameLoops();
  EXPECT_EQ(bank.Names().size(), SoundSynthesizer::EffectNames().size() + SoundSynthesizer::LoopNames().size());
  for (const std::string& name : SoundSynthesizer::LoopNames()) EXPECT_TRUE(bank.Has(name)) << name;
  EXPECT_FALSE(bank.Has("music_nowhere"));
  EXPECT_EQ(bank.Find("music_nowhere"), nullptr);
  const auto first = bank.Find("music_snow");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), "music_snow");
  EXPECT_EQ(bank.Find("music_snow"), first);
  bank.Prepare({"ambience_snow", "music_snow", "kill"});
  EXPECT_EQ(bank.Find("ambience_snow")->Name(), "ambience_snow");
}

}  // namespace
}  // namespace shardshot
