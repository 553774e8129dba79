/*
 * Runs the audio module against SDL drivers picked through the environment, one that should open
 * without hardware and one that does not exist. The driver must be chosen before the module opens
 * its device, so each test declares the guard object first, which also makes it the last to be
 * destroyed. Progress is read from the mixer's frame count and from whether a source still plays,
 * so nothing has to be heard.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace shardshot {
namespace {

// Chooses SDL's audio driver for one test and restores the environment after it.
class AudioDriver {
 public:
  explicit AudioDriver(const char* driver) {
    // The old value is copied into a string because setenv may invalidate the pointer that getenv
    // returned. _had tells an empty value from a missing one, so the destructor knows whether to
    // restore or unset.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) _old = old, _had = true;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriver() {
    if (_had) {
      setenv("SDL_AUDIODRIVER", _old.c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::string _old;
  bool _had = false;
};

TEST(AudioModuleTest, WithoutASoundDeviceItFallsBackToTheNullDeviceAndSaysSo) {
  AudioDriver driver("no-such-driver");
  LogCapture log;
  Log::SetQuiet(true);
  AudioModule module(AudioOutput::Device);
  Log::SetQuiet(false);
  EXPECT_STREQ(module.Backend().Name(), "null");
  EXPECT_TRUE(log.Contains("Audio: no sound device (")) << (log.Lines().empty() ? "" : log.Lines().back().text);
  EXPECT_TRUE(log.Contains("playing on the null device"));
  EXPECT_TRUE(module.Sounds().Has("shotgun_shot")) << "the effects are there all the same";
}

TEST(AudioModuleTest, TheSoundDeviceThreadPullsTheMixer) {
  AudioDriver driver("dummy");
  Log::SetQuiet(true);
  Engine engine;
  auto owned = std::make_unique<AudioModule>(AudioOutput::Device);
  AudioModule& module = *owned;
  engine.AddModule(std::move(owned));
  Log::SetQuiet(false);
  // On the null device no thread of its own pulls the mixer, so the wait below would run out
  // without telling anything about the device thread.
  if (std::string(module.Backend().Name()) != "sdl") GTEST_SKIP() << "SDL's dummy audio driver is not available";

  auto& source = engine.CreateObject("Speaker").AddComponent<AudioSource>();
  source.PlayOneShot(module.Sounds().Get("kill"));
  EXPECT_TRUE(source.IsPlaying());
  // No engine frames run: only the device's own thread can finish the clip.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The loop ends as soon as the clip does; the ten seconds only bound a run in which it never
  // finishes.
  while (source.IsPlaying() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_GE(module.GetMixer().RenderedFrames(), module.Sounds().Get("kill")->Frames());
}

TEST(AudioModuleTest, APageStaysOnTheNullDeviceUntilAskedAndThenOpensTheDeviceOnce) {
  struct Case {
    const char* driver;
    const char* after;  // the output once asked
    const char* log;    // what the log says about it
  };
  const Case cases[] = {
      {"dummy", "sdl", "Audio: dummy device open"},
      {"no-such-driver", "null", "playing on the null device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    AudioDriver driver(c.driver);
    LogCapture log;
    Log::SetQuiet(true);
    Engine engine;
    auto owned = std::make_unique<AudioModule>(AudioOutput::DeviceOnAsk);
    AudioModule& module = *owned;
    engine.AddModule(std::move(owned));
    auto& source = engine.CreateObject("Speaker").AddComponent<AudioSource>();
    source.PlayOneShot(module.Sounds().Get("kill"));
    engine.Step();
    EXPECT_STREQ(module.Backend().Name(), "null") << "no sound before the player's first touch";
    ASSERT_TRUE(source.IsPlaying());
    // The count is kept after the silent step, so the check at the end can show that the device
    // rendered further frames.
    const uint64_t silent = module.GetMixer().RenderedFrames();  // moved on in silence

    module.OpenDevice();
    EXPECT_STREQ(module.Backend().Name(), c.after);
    EXPECT_TRUE(log.Contains(c.log));
    // The line count shows that a second call logs nothing new, whether the first one opened the
    // device or fell back.
    const size_t lines = log.Lines().size();
    module.OpenDevice();
    EXPECT_EQ(log.Lines().size(), lines) << "asked again, it does nothing";
    EXPECT_STREQ(module.Backend().Name(), c.after);
    // Only the dummy case has a device thread to finish the clip. With the unknown driver nothing
    // would move the voice on here, so that case ends with the checks above.
    if (std::string(c.after) == "sdl") {
      // The voice started on the null device goes on, pulled by the device now: no engine
      // frames run to move it.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (source.IsPlaying() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_FALSE(source.IsPlaying());
      EXPECT_GT(module.GetMixer().RenderedFrames(), silent);
    }
    Log::SetQuiet(false);
  }
}

}  // namespace
}  // namespace shardshot
