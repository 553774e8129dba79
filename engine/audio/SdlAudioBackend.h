#pragma once
// The sound device through SDL: 44,100 Hz stereo float32; SDL's audio thread pulls the mixer.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace shardshot {

class Mixer;

class SdlAudioBackend : public AudioBackend {
 public:
  /// Opens the default output device feeding from `mixer`, which must outlive the backend.
  /// Returns null and sets `error` when there is no device to open. Writes no log lines, so it
  /// may run on a thread of its own while the game starts up.
  static std::unique_ptr<SdlAudioBackend> Open(Mixer& mixer, std::string& error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  const char* Name() const override { return "sdl"; }
  /// The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& Driver() const { return _driver; }
  /// What the device runs at: frames a second, and frames it asks the mixer for at a time.
  int Rate() const { return _rate; }
  int BufferFrames() const { return _bufferFrames; }

 private:
  SdlAudioBackend(unsigned device, std::string driver, int rate, int bufferFrames)
      : _device(device), _driver(std::move(driver)), _rate(rate), _bufferFrames(bufferFrames) {}

  unsigned _device;
  std::string _driver;
  int _rate;
  int _bufferFrames;
};

}  // namespace shardshot
