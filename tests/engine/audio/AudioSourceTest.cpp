/*
 * Checks AudioSource through the engine it lives in: a component plays clips, and the tests read
 * the resulting samples or voice counts from the mixer behind the null audio device. Nothing is
 * heard, so sound moves on when a test renders frames itself or lets the engine run frames, and
 * the order of those calls decides where each clip stands. The fixture shares one engine, module,
 * object and source within a test. Loading from JSON and running without an audio module are
 * covered at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace shardshot {
namespace {

std::shared_ptr<const AudioClip> Ramp(const char* name, size_t frames, float from, float to) {
  std::vector<float> samples(frames);
  for (size_t i = 0; i < frames; ++i)
    samples[i] = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
  return std::make_shared<AudioClip>(name, 1, std::move(samples));
}

// A headless engine with the null audio device and one object carrying a source. Sound is
// pulled by hand unless a test steps frames.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    // The quiet flag belongs to Log, not to this fixture, so the destructor has to clear it again.
    Log::SetQuiet(true);
    auto module = std::make_unique<AudioModule>(AudioOutput::Null);
    // The raw pointer is taken before the move, because the engine owns the module from then on
    // and `module` is left empty.
    audio = module.get();
    engine.AddModule(std::move(module));
    object = &engine.CreateObject("Speaker");
    source = &object->AddComponent<AudioSource>();
  }
  ~AudioSourceTest() override { Log::SetQuiet(false); }

  // The left channel of the next `frames` frames.
  std::vector<float> Left(int frames) {
    // Render fills interleaved frames and moves the voices on, so a second call continues where
    // the first ended. Picking out[f * 2] relies on two channels.
    std::vector<float> out(static_cast<size_t>(frames) * Mixer::kChannels);
    audio->GetMixer().Render(out.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f) left[f] = out[f * 2];
    return left;
  }

  Engine engine;
  AudioModule* audio = nullptr;
  SceneObject* object = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, OneShotsOnOneSourceOverlapAndMixToTheirSum) {
  const auto a = Ramp("a", 300, 0.1f, 0.4f);
  const auto b = Ramp("b", 200, 0.3f, -0.2f);
  // The source volume scales every one-shot on top of its own gain, so `a` comes out at 0.8 * 0.5
  // = 0.4 of its samples.
  source->SetVolume(0.8f);
  source->PlayOneShot(a, 0.5f);
  const auto first = Left(100);
  source->PlayOneShot(b);  // starts while `a` is a third through
  const auto rest = Left(300);
  for (int f = 0; f < 100; ++f) ASSERT_FLOAT_EQ(first[f], 0.8f * 0.5f * a->Samples()[f]) << "frame " << f;
  for (int f = 0; f < 300; ++f) {
    // Frame f here is frame f + 100 of `a`, which therefore ends at frame 200, just as the 200
    // frames of `b` do; the last 100 frames must be silent. The sum is largest at frame 0, 0.08 +
    // 0.24 = 0.32.
    const float fromA = f + 100 < 300 ? 0.8f * 0.5f * a->Samples()[f + 100] : 0.0f;
    const float fromB = f < 200 ? 0.8f * b->Samples()[f] : 0.0f;
    ASSERT_NEAR(rest[f], fromA + fromB, 1e-6f) << "frame " << f;
  }
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsTheClipButLeavesOneShotsSounding) {
  const auto clip = Ramp("clip", 1000, 0.1f, 0.2f);
  const auto shot = Ramp("shot", 2000, 0.05f, 0.05f);
  source->SetClip(clip);
  source->PlayOneShot(shot);
  source->Play();
  Left(300);
  // The first play is still sounding at frame 300. It is stopped and fades, and fading voices are
  // not in the sounding count.
  source->Play();
  EXPECT_EQ(audio->GetMixer().SoundingVoiceCount(), 2) << "one play of the clip and the one-shot";
  const auto out = Left(400);
  // Once the replaced play has faded, the clip sounds from its beginning again.
  EXPECT_NEAR(out[200], clip->Samples()[200] + 0.05f, 1e-6f);
}

TEST_F(AudioSourceTest, StopSilencesTheClipAndEveryOneShot) {
  source->SetClip(Ramp("clip", 5000, 0.1f, 0.2f));
  source->SetLoop(true);
  source->Play();
  source->PlayOneShot(Ramp("shot", 5000, 0.1f, 0.1f));
  Left(50);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  // Stop takes effect on IsPlaying at once, but the samples still fade. Those frames are thrown
  // away here so that the next 500 can be compared with exact zero.
  Left(Mixer::kStopFadeFrames);
  for (float s : Left(500)) ASSERT_EQ(s, 0.0f);
}

TEST_F(AudioSourceTest, ALoopingSourceKeepsPlayingAndANonLoopingOneEnds) {
  const auto clip = Ramp("clip", 64, 0.1f, 0.5f);
  source->SetClip(clip);
  source->SetLoop(true);
  source->Play();
  // 330 frames are five whole passes and 10 frames of a sixth, so looping is turned off below in
  // mid-pass. The 54 frames left then fit into the 64 rendered.
  const auto out = Left(64 * 5 + 10);
  for (size_t f = 0; f < out.size(); ++f) ASSERT_FLOAT_EQ(out[f], clip->Samples()[f % 64]) << "frame " << f;
  EXPECT_TRUE(source->IsPlaying());

  source->SetLoop(false);
  Left(64);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, HeadlessFramesConsumeSoundAtTheFrameRate) {
  // 0.5 s of clip: still sounding after 29 frames of 1/60 s, finished after 31.
  source->SetClip(std::make_shared<AudioClip>("half", 1, std::vector<float>(AudioClip::kSampleRate / 2, 0.1f)));
  source->Play();
  // No sample is pulled by hand here; running the engine uses up the sound. 30 frames would land
  // exactly on the clip's end, so the test looks one frame before and one after.
  engine.RunFrames(29);
  EXPECT_TRUE(source->IsPlaying());
  engine.RunFrames(2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ADisabledOrDestroyedSourceIsSilent) {
  LogCapture log;
  source->SetClip(Ramp("clip", 5000, 0.1f, 0.2f));
  source->Play();
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying()) << "disabling stops the sound";
  // Both calls on the disabled source are refused, each with a single warning, and neither is kept
  // for later.
  source->Play();
  source->PlayOneShot(Ramp("shot", 100, 0.1f, 0.1f));
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(log.Count("AudioSource on 'Speaker': Play while the source is disabled"), 1);
  EXPECT_EQ(log.Count("AudioSource on 'Speaker': PlayOneShot while the source is disabled"), 1);

  source->SetEnabled(true);
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  // `object` and `source` dangle after this line, so the check asks the mixer instead.
  engine.DestroyImmediate(*object);
  EXPECT_EQ(audio->GetMixer().SoundingVoiceCount(), 0);
}

TEST_F(AudioSourceTest, PlayWithoutAClipWarns) {
  LogCapture log;
  source->Play();
  source->PlayOneShot(nullptr);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(log.Contains("AudioSource on 'Speaker': Play without a clip"));
  EXPECT_TRUE(log.Contains("AudioSource on 'Speaker': PlayOneShot without a clip"));
}

TEST_F(AudioSourceTest, AuthoredFieldsNameABankSoundThatPlaysOnAwake) {
  struct Case {
    const char* json;
    bool playing;
    const char* logged;
  };
  // The first row leaves out playOnAwake and still plays, so it is on by default. The last shows
  // that an unknown sound name is logged when the source awakes but is no fault in the fields.
  const Case cases[] = {
      {R"({"clip": "kill", "volume": 0.5, "loop": true})", true, nullptr},
      {R"({"clip": "kill", "playOnAwake": false})", false, nullptr},
      {R"({"clip": "no_such_sound"})", false, "AudioSource on 'Authored': no sound named 'no_such_sound'"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    ComponentRegistry registry;
    RegisterAudioComponents(registry);
    auto component = registry.Create("AudioSource");
    ASSERT_NE(component, nullptr);
    ContentErrors errors;
    const auto json = nlohmann::json::parse(c.json);
    Fields fields(json, "content/test.json", "components[0]", errors);
    // The fields are read before the component joins an object, since the sound has to start
    // inside AddComponent: IsPlaying is checked right after it, with no frame run between.
    component->Describe(fields);
    EXPECT_TRUE(fields.Finish()) << c.json;
    SceneObject& authored = engine.CreateObject("Authored");
    auto& added = static_cast<AudioSource&>(authored.AddComponent(component));
    EXPECT_EQ(added.IsPlaying(), c.playing) << c.json;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.json;
    }
    if (c.playing) {
      EXPECT_EQ(audio->GetMixer().SoundingClipNames(), std::vector<std::string>{"kill"});
      EXPECT_FLOAT_EQ(added.Volume(), 0.5f);
      EXPECT_TRUE(added.Loop());
    }
    // Removes the row's source, so the next row starts with nothing sounding from this one.
    engine.DestroyImmediate(authored);
  }
}

// A plain TEST, because the fixture would install the module. Setting a clip and playing it must
// then do nothing and must not crash.
TEST(AudioSourceWithoutModuleTest, StaysSilentWithoutAnAudioModule) {
  Engine engine;
  auto& source = engine.CreateObject("Speaker").AddComponent<AudioSource>();
  source.SetClip(Ramp("clip", 100, 0.1f, 0.2f));
  source.Play();
  source.PlayOneShot(source.Clip());
  EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
}  // namespace shardshot
