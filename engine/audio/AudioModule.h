#pragma once
// Sound for the engine: the mixer, the bank of synthesized effects and loops and the output
// device. The effects are made in the background from the start. With device output it opens the
// sound device and falls back to the null device (with a log line) when there is none, and once
// the first frame is out makes the lands' loops one by one in the background; headless runs use
// the null device, which moves the voices on by each frame's worth of time at the start of the
// frame so clips end on time under the simulated clock, and make each loop when it is first
// wanted.
#include <future>
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/EngineModule.h"

namespace shardshot {

class ComponentRegistry;

enum class AudioOutput { Null, Device };

class AudioModule : public EngineModule {
 public:
  /// Offers the game's effects and loops in the bank (the effects being made in the background)
  /// and opens the output.
  explicit AudioModule(AudioOutput output = AudioOutput::Null);
  ~AudioModule() override;

  Mixer& GetMixer() { return *_mixer; }
  /// The mixer, shared with the sources that play through it.
  std::shared_ptr<Mixer> SharedMixer() const { return _mixer; }
  SoundBank& Sounds() { return _sounds; }
  const AudioBackend& Backend() const { return *_backend; }

  /// Feeds the null device the frame's real time; the sound device runs by itself. After the
  /// first frame, starts making the loops for device output.
  void PollInput(Engine& engine) override;

 private:
  std::shared_ptr<Mixer> _mixer;
  SoundBank _sounds;
  std::unique_ptr<AudioBackend> _backend;  // after the mixer: it closes first
  bool _warmUpLoops = false;                // device output: the loops are due after the first frame
  std::future<void> _loopsWarmUp;           // the loops made in the background
};

/// Adds the audio components (AudioSource) to the registry.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace shardshot
