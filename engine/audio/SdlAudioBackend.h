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
  /// Returns null and sets `error` when there is no device to open.
  static std::unique_ptr<SdlAudioBackend> Open(Mixer& mixer, std::string& error);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  const char* Name() const override { return "sdl"; }
  /// The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& Driver() const { return _driver; }

 private:
  SdlAudioBackend(unsigned device, std::string driver) : _device(device), _driver(std::move(driver)) {}

  unsigned _device;
  std::string _driver;
};

}  // namespace shardshot
