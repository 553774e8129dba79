/*
 * Drives the Mixer directly, with no engine or device, and reads its interleaved output sample by
 * sample. A source groups voices, each start gives a voice id, and rendering moves all voices on,
 * so the number of frames rendered so far fixes where each clip stands. Simple clips, constant or
 * rising, let a test work out the exact level or clip frame expected. The last test plays scripts
 * on two mixers, one mixing samples and one merely advancing, and compares their state after every
 * step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"

namespace shardshot {
namespace {

// A mono clip whose every sample differs, so an output sample tells which clip frame it came from.
std::shared_ptr<const AudioClip> Ramp(const char* name, size_t frames, float from, float to) {
  std::vector<float> samples(frames);
  for (size_t i = 0; i < frames; ++i)
    samples[i] = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
  return std::make_shared<AudioClip>(name, 1, std::move(samples));
}

// With a constant clip, any change in the output comes from gain, fade, limiter or the clip's end,
// not from the clip's own shape.
std::shared_ptr<const AudioClip> Constant(const char* name, size_t frames, float value) {
  return std::make_shared<AudioClip>(name, 1, std::vector<float>(frames, value));
}

std::vector<float> Render(Mixer& mixer, int frames) {
  // The 99s would show through if Render left a sample unwritten or added to the buffer instead of
  // overwriting it. Frame f has its left sample at out[f * 2].
  std::vector<float> out(static_cast<size_t>(frames) * Mixer::kChannels, 99.0f);  // overwritten
  mixer.Render(out.data(), frames);
  return out;
}

TEST(MixerTest, LevelsUpToTheKneePassUntouchedAndLouderSumsBendBelowFullScale) {
  struct Case {
    int voices;
    float level;
  };
  // Each row: that many voices of a constant level sounding together, sums growing row by row.
  const Case cases[] = {{1, 0.3f}, {2, 0.35f}, {1, Mixer::kLimiterKnee}, {1, 0.9f}, {2, 0.5f}, {2, 0.6f},
                        {4, 0.9f}, {12, 1.0f}};
  // Carries the output of the row before, so the rows must stay in order of rising sum for the
  // comparison to mean anything.
  float previous = 0;
  for (const Case& c : cases) {
    // A new mixer for each row keeps the voices of one row out of the next row's sum.
    Mixer mixer;
    const auto source = mixer.AddSource();
    for (int v = 0; v < c.voices; ++v) mixer.Start(source, Constant("c", 64, c.level), 1, false);
    const auto out = Render(mixer, 64);
    const float sum = c.voices * c.level;
    for (float s : out) ASSERT_EQ(s, out[0]) << "a constant input gives a constant output";
    if (sum <= Mixer::kLimiterKnee) {
      EXPECT_FLOAT_EQ(out[0], sum) << c.voices << " x " << c.level;
    } else {
      EXPECT_GT(out[0], Mixer::kLimiterKnee) << c.voices << " x " << c.level;
      EXPECT_LE(out[0], 1.0f) << c.voices << " x " << c.level;
    }
    // Louder sums come out louder until the curve has all but reached full scale.
    if (sum <= 1.2f) {
      EXPECT_GT(out[0], previous) << c.voices << " x " << c.level;
    } else {
      EXPECT_GE(out[0], previous) << c.voices << " x " << c.level;
    }
    previous = out[0];
  }
}

TEST(MixerTest, NegativeSumsAreLimitedSymmetrically) {
  Mixer mixer;
  const auto source = mixer.AddSource();
  mixer.Start(source, Constant("up", 8, 0.9f), 1, false);
  mixer.Start(source, Constant("up", 8, 0.9f), 1, false);
  // Two voices of 0.9 sum to 1.8, well into the limited range. The clips last exactly the 8 frames
  // rendered, so both have ended before the negative pair starts.
  const float loud = Render(mixer, 8)[0];
  mixer.Start(source, Constant("down", 8, -0.9f), 1, false);
  mixer.Start(source, Constant("down", 8, -0.9f), 1, false);
  EXPECT_FLOAT_EQ(Render(mixer, 8)[0], -loud);
}

TEST(MixerTest, MonoClipsFeedBothSidesAndStereoClipsKeepTheirSides) {
  Mixer mixer;
  const auto source = mixer.AddSource();
  // Stereo samples are interleaved, so this clip has two frames, (0.1, -0.2) and (0.3, -0.4). The
  // mono frames add 0.05 and then 0.06 to both sides: (0.15, -0.15), then (0.36, -0.34).
  mixer.Start(source, std::make_shared<AudioClip>("stereo", 2, std::vector<float>{0.1f, -0.2f, 0.3f, -0.4f}), 1, false);
  mixer.Start(source, std::make_shared<AudioClip>("mono", 1, std::vector<float>{0.05f, 0.06f}), 1, false);
  const auto out = Render(mixer, 3);
  EXPECT_FLOAT_EQ(out[0], 0.15f);
  EXPECT_FLOAT_EQ(out[1], -0.15f);
  EXPECT_FLOAT_EQ(out[2], 0.36f);
  EXPECT_FLOAT_EQ(out[3], -0.34f);
  EXPECT_FLOAT_EQ(out[4], 0.0f);  // both clips have ended
  EXPECT_FLOAT_EQ(out[5], 0.0f);
  EXPECT_EQ(mixer.SoundingVoiceCount(), 0);
}

TEST(MixerTest, GainsMultiply) {
  Mixer mixer;
  const auto source = mixer.AddSource();
  mixer.SetSourceVolume(source, 0.5f);
  // Clip level 0.4, voice gain 0.5 and source volume 0.5 multiply to 0.1. A master volume of 0.5
  // halves that to 0.05, and raising the source volume to 1 doubles it back to 0.1.
  const auto voice = mixer.Start(source, Constant("c", 100, 0.4f), 0.5f, true);
  EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.1f);
  mixer.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.05f);
  mixer.SetSourceVolume(source, 1.0f);  // reaches the voice already sounding
  EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.1f);
  EXPECT_TRUE(mixer.IsSounding(voice));
}

TEST(MixerTest, AStoppedVoiceFadesOutWithoutAClickAndThenIsGone) {
  Mixer mixer;
  const auto source = mixer.AddSource();
  // The clip is constant and looping, so neither its shape nor its end can be mistaken for the
  // fade.
  const auto voice = mixer.Start(source, Constant("c", 100, 0.5f), 1, true);
  Render(mixer, 10);
  mixer.Stop(voice);
  EXPECT_FALSE(mixer.IsSounding(voice)) << "a stopped voice no longer counts as sounding";
  const auto fade = Render(mixer, Mixer::kStopFadeFrames + 64);
  // The fade starts from the full level, so there is no jump at the stop. It then falls on every
  // frame, stays above zero through frame kStopFadeFrames - 1, and is exactly zero after that.
  EXPECT_FLOAT_EQ(fade[0], 0.5f);
  for (int f = 1; f < Mixer::kStopFadeFrames; ++f) {
    EXPECT_LT(fade[f * 2], fade[(f - 1) * 2]) << "frame " << f;
    EXPECT_GT(fade[f * 2], 0.0f) << "frame " << f;
  }
  for (int f = Mixer::kStopFadeFrames; f < Mixer::kStopFadeFrames + 64; ++f)
    EXPECT_EQ(fade[f * 2], 0.0f) << "frame " << f;
  EXPECT_EQ(mixer.SoundingVoiceCount(), 0);
}

TEST(MixerTest, ALoopingVoiceWrapsAcrossRenderCallsAndEndsItsPassWhenLoopingIsTurnedOff) {
  Mixer mixer;
  const auto source = mixer.AddSource();
  const auto clip = Ramp("ramp", 100, 0.1f, 0.6f);
  const auto voice = mixer.Start(source, clip, 1, true);
  std::vector<float> played;
  for (int call = 0; call < 7; ++call) {  // 7 × 37 frames: wraps inside calls, not at their ends
    const auto out = Render(mixer, 37);
    for (int f = 0; f < 37; ++f) played.push_back(out[f * 2]);
  }
  // 259 frames were collected, two passes of 100 and 59 frames of a third. The modulo shows that
  // no frame is lost or repeated at a wrap or between two calls.
  for (size_t i = 0; i < played.size(); ++i) ASSERT_FLOAT_EQ(played[i], clip->Samples()[i % 100]) << "frame " << i;
  EXPECT_TRUE(mixer.IsSounding(voice));

  mixer.SetLoop(voice, false);  // at frame 59 of the third pass
  // Clip frames 59 to 99 are left, which is 41 frames: rest frame 40 carries the clip's last
  // sample and frame 41 is silent.
  const auto rest = Render(mixer, 60);
  EXPECT_FLOAT_EQ(rest[0], clip->Samples()[59]);
  EXPECT_FLOAT_EQ(rest[40 * 2], clip->Samples()[99]);
  EXPECT_FLOAT_EQ(rest[41 * 2], 0.0f) << "the pass ends at the clip's end";
  EXPECT_FALSE(mixer.IsSounding(voice));
}

TEST(MixerTest, AFullMixerReplacesItsOldestOneShotAndSparesLoops) {
  Mixer mixer;
  const auto source = mixer.AddSource();
  // The loop is the oldest voice of all, so choosing by age alone would take it first.
  const auto loop = mixer.Start(source, Constant("loop", 1000, 0.001f), 1, true);
  std::vector<Mixer::VoiceId> shots;
  // With the loop already sounding, these starts come to one voice over the limit, so exactly one
  // one-shot has to go: the first is gone and the second still sounds.
  for (int i = 0; i < Mixer::kMaxVoices; ++i)
    shots.push_back(mixer.Start(source, Constant("shot", 1000, 0.001f), 1, false));
  EXPECT_EQ(mixer.SoundingVoiceCount(), Mixer::kMaxVoices);
  EXPECT_TRUE(mixer.IsSounding(loop));
  EXPECT_FALSE(mixer.IsSounding(shots.front())) << "the oldest one-shot gave way";
  EXPECT_TRUE(mixer.IsSounding(shots[1]));
  EXPECT_TRUE(mixer.IsSounding(shots.back()));
}

// A burst of effects, many still fading out, never takes the level's music with it.
TEST(MixerTest, AFloodOfOneShotsLeavesASoundingLoopAlone) {
  Mixer mixer;
  const auto source = mixer.AddSource();
  const auto loop = mixer.Start(source, Constant("music", 1000, 0.1f), 1, true);
  // Far more starts than the limit, so voices are replaced again and again while earlier ones may
  // still be fading. The loop must survive every choice, and the sounding count must settle at the
  // limit.
  for (int i = 0; i < Mixer::kMaxVoices * 4; ++i) mixer.Start(source, Constant("shot", 1000, 0.001f), 1, false);
  EXPECT_TRUE(mixer.IsSounding(loop));
  EXPECT_EQ(mixer.SoundingVoiceCount(), Mixer::kMaxVoices);
}

TEST(MixerTest, RemovingASourceStopsOnlyItsVoices) {
  Mixer mixer;
  const auto a = mixer.AddSource();
  const auto b = mixer.AddSource();
  mixer.Start(a, Constant("a", 1000, 0.1f), 1, false);
  mixer.Start(b, Constant("b", 1000, 0.1f), 1, false);
  mixer.RemoveSource(a);
  // Asking about a source that has been removed is allowed and answers false.
  EXPECT_FALSE(mixer.IsSourceSounding(a));
  EXPECT_TRUE(mixer.IsSourceSounding(b));
  EXPECT_EQ(mixer.SoundingClipNames(), std::vector<std::string>{"b"});
}

// One step of a scripted play: starts, stops and time passing, as the game drives the mixer.
struct Op {
  // StopAll acts on the script's one source and needs no value; the other kinds read `value` as
  // described below.
  enum Kind { Shot, Loop, StopVoice, StopAll, LoopOff, Pass } kind;
  int value = 0;  // Shot/Loop: clip frames; StopVoice/LoopOff: index of the voice started; Pass: frames
};

struct Script {
  // Shown with the step number when the two mixers disagree.
  const char* name;
  std::vector<Op> ops;
};

// Plays the script on `mixer`, letting time pass with `pass`, and writes down after each step
// which voices are in the mix, which still sound and how far the mixer has gone.
template <typename Pass>
std::vector<std::string> Play(const Script& script, Mixer& mixer, Pass pass) {
  const auto source = mixer.AddSource();
  // Ids are kept in starting order and never removed, so an index in a script still means the same
  // voice after that voice has ended or been replaced.
  std::vector<Mixer::VoiceId> voices;
  std::vector<std::string> steps;
  for (const Op& op : script.ops) {
    switch (op.kind) {
      case Op::Shot:
      case Op::Loop: {
        // The running number makes each name unique, such as shot0 or loop1, so the list of
        // sounding names tells which voice is meant and not just its kind.
        const std::string name = (op.kind == Op::Shot ? "shot" : "loop") + std::to_string(voices.size());
        voices.push_back(mixer.Start(source, Constant(name.c_str(), static_cast<size_t>(op.value), 0.01f), 1,
                                     op.kind == Op::Loop));
        break;
      }
      // `at` throws on an index no voice has been started for, so a wrong script fails instead of
      // reading past the end.
      case Op::StopVoice: mixer.Stop(voices.at(static_cast<size_t>(op.value))); break;
      case Op::StopAll: mixer.StopSource(source); break;
      case Op::LoopOff: mixer.SetLoop(voices.at(static_cast<size_t>(op.value)), false); break;
      case Op::Pass: pass(mixer, op.value); break;
    }
    // For a 100-frame loop after a pass of 250 the line reads "250 frames, 1 in the mix, sounding:
    // loop0; each voice: on". A fading voice can be in the mix without sounding, which is why both
    // are written down.
    std::string step = std::to_string(mixer.RenderedFrames()) + " frames, " + std::to_string(mixer.VoiceCount()) +
                       " in the mix, sounding:";
    for (const std::string& name : mixer.SoundingClipNames()) step += " " + name;
    step += "; each voice:";
    for (const Mixer::VoiceId voice : voices) step += mixer.IsSounding(voice) ? " on" : " off";
    steps.push_back(std::move(step));
  }
  return steps;
}

// An output nobody hears only moves the voices on: every start, end, fade, wrap and choice of
// the voice limit must fall exactly where mixing the samples puts them.
TEST(MixerTest, AdvancingWithoutSamplesKeepsEveryVoiceAsMixingDoes) {
  const int fade = Mixer::kStopFadeFrames;
  // Builds a script that overruns the voice limit several times, with stops and short passes mixed
  // in so that sounding, fading and finished voices are all present when a voice must be chosen.
  const std::vector<Op> flood = [] {
    std::vector<Op> ops{{Op::Loop, 500}};
    for (int i = 0; i < Mixer::kMaxVoices * 3; ++i) {
      ops.push_back({Op::Shot, 300 + i * 7});
      // The loop is voice 0, so shot i is voice i + 1 and this stops the one started just before
      // it: the loop itself at i = 0, shot 4 at i = 5.
      if (i % 5 == 0) ops.push_back({Op::StopVoice, i});
      if (i % 9 == 0) ops.push_back({Op::Pass, 40 + i});
    }
    ops.push_back({Op::Pass, 1000});
    return ops;
  }();
  // The pass lengths aim at the edges. A 100-frame shot gets 99, 1 and 5 frames, to look just
  // before, on and after its end; 250 + 50 frames bring a 100-frame loop exactly to a wrap before
  // looping is turned off.
  const Script scripts[] = {
      {"a one-shot ends on its last frame", {{Op::Shot, 100}, {Op::Pass, 99}, {Op::Pass, 1}, {Op::Pass, 5}}},
      {"a one-shot longer than a pass", {{Op::Shot, 1000}, {Op::Pass, 333}, {Op::Pass, 333}, {Op::Pass, 333}, {Op::Pass, 2}}},
      {"a loop wraps, then ends its pass", {{Op::Loop, 100}, {Op::Pass, 250}, {Op::Pass, 50}, {Op::LoopOff, 0},
                                             {Op::Pass, 99}, {Op::Pass, 1}, {Op::Pass, 1}}},
      {"looping ends with the voice at the clip's end", {{Op::Loop, 64}, {Op::Pass, 128}, {Op::LoopOff, 0}, {Op::Pass, 1}}},
      {"a stop fades out over its frames", {{Op::Loop, 1000}, {Op::Pass, 10}, {Op::StopVoice, 0}, {Op::Pass, fade - 1},
                                             {Op::Pass, 1}, {Op::Pass, 1}}},
      {"a fade cut short by the clip's end", {{Op::Shot, 150}, {Op::Pass, 100}, {Op::StopVoice, 0}, {Op::Pass, 49},
                                               {Op::Pass, 1}, {Op::Pass, 10}}},
      {"a fading loop across its wrap", {{Op::Loop, 50}, {Op::Pass, 30}, {Op::StopAll}, {Op::Pass, 60}, {Op::Pass, fade}}},
      {"empty clips", {{Op::Shot, 0}, {Op::Loop, 0}, {Op::Shot, 1}, {Op::Pass, 1}, {Op::Pass, 1}}},
      {"a long frame", {{Op::Loop, 77}, {Op::Shot, 5000}, {Op::Pass, 44100}, {Op::Pass, 3}}},
      {"the voice limit under a flood", flood},
  };
  for (const Script& script : scripts) {
    Mixer mixed;
    Mixer advanced;
    // The mixing side is fed in uneven pieces, as a sound device asks for them.
    const auto mixing = Play(script, mixed, [](Mixer& m, int frames) {
      // Pieces grow unevenly: 37, 112, 337, 1012 and so on, up to 1024. A pass of 250 is rendered
      // as 37, 112 and the 101 left over, cut to size by the min. The + 1 keeps a piece from being
      // zero, so the loop ends.
      for (int piece = 37; frames > 0; frames -= piece, piece = piece * 3 % 1024 + 1)
        Render(m, std::min(piece, frames));
    });
    // The same time goes by in a single Advance call, so the result may not depend on how a pass
    // is divided up.
    const auto advancing = Play(script, advanced, [](Mixer& m, int frames) { m.Advance(frames); });
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same step.
    ASSERT_EQ(mixing.size(), advancing.size());
    for (size_t i = 0; i < mixing.size(); ++i)
      EXPECT_EQ(advancing[i], mixing[i]) << script.name << ", step " << i;
  }
}

}  // namespace
}  // namespace shardshot
