#pragma once
// Sound for the engine: the mixer, the bank of synthesized effects and loops and the output
// device. The effects are made in the background from the start. With device output it opens the
// sound device on a thread of its own while the first frame is made (finding one can take a tenth
// of a second, longer where there is none) and falls back to the null device (with a log line)
// when there is none; voices started before the device is open wait at their first sample and
// sound from their start once it is. Once the first frame is out it makes the lands' loops one by
// one in the background. Headless runs use the null device, which moves the voices on by each
// frame's worth of time at the start of the frame so clips end on time under the simulated clock,
// and make each loop when it is first wanted. A page in a browser may sound only after the
// player's first touch: there the null device plays until OpenDevice() is called, which opens
// the sound device on the spot (a page has no threads), and each loop is made when first wanted.
#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/EngineModule.h"

namespace shardshot {

class ComponentRegistry;

enum class AudioOutput {
  Null,          // nowhere: headless runs and tests
  Device,        // the sound device, opened in the background from the start
  DeviceOnAsk,   // nowhere until OpenDevice(), then the sound device (a browser page)
};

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
  /// The output; waits for the sound device if it is still opening.
  const AudioBackend& Backend();
  /// With DeviceOnAsk output: opens the sound device now, keeping the voices where they are
  /// (the null device stays, with a log line, if none opens). Once only; later calls do nothing.
  void OpenDevice();

  /// Feeds the null device the frame's real time; the sound device runs by itself. Takes the
  /// sound device once it is open, and after the first frame starts making the loops for it.
  void PollInput(Engine& engine) override;

 private:
  struct DeviceOpening {
    std::unique_ptr<AudioBackend> device;  // null when none opened
    std::string error;
    std::string description;  // what opened, for the log
  };
  /// Takes the output that finished opening (waiting for it when `wait`); no-op when it is in.
  void TakeOpenedOutput(bool wait);

  std::shared_ptr<Mixer> _mixer;
  SoundBank _sounds;
  std::unique_ptr<AudioBackend> _backend;  // after the mixer: it closes first; null while opening
  std::future<DeviceOpening> _opening;      // the sound device being opened (device output)
  bool _warmUpLoops = false;                // device output: the loops are due after the first frame
  bool _openOnAsk = false;                  // DeviceOnAsk output, not yet asked
  std::atomic<bool> _closing{false};        // tells the loops' maker to stop after the loop in hand
  std::future<void> _loopsWarmUp;           // the loops made in the background
};

/// Adds the audio components (AudioSource) to the registry.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace shardshot
