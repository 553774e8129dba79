#include "engine/audio/AudioModule.h"

#include <fmt/format.h>

#include <chrono>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/audio/SoundSynthesizer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace shardshot {

namespace {
std::string DescribeDevice(const SdlAudioBackend& device) {
  return fmt::format("{} device open, {} Hz, {} frames a buffer", device.Driver(), device.Rate(), device.BufferFrames());
}
}  // namespace

AudioModule::AudioModule(AudioOutput output) : _mixer(std::make_shared<Mixer>()) {
  _sounds.AddGameEffects();
  _sounds.AddGameLoops();
  if (output == AudioOutput::Device) {
    // The lands' loops are made in the background once the first frame is out, so no level
    // start waits for its land's; headless runs make each when it is first wanted.
    _warmUpLoops = true;
    _opening = std::async(std::launch::async, [mixer = _mixer.get()] {
      DeviceOpening opening;
      auto device = SdlAudioBackend::Open(*mixer, opening.error);
      if (device) opening.description = DescribeDevice(*device);
      opening.device = std::move(device);
      return opening;
    });
  } else {
    _openOnAsk = output == AudioOutput::DeviceOnAsk;
    _backend = std::make_unique<NullAudioBackend>(*_mixer);
  }
}

// A short session need not wait for every land's loops at exit: only for the one being made.
AudioModule::~AudioModule() { _closing = true; }

void AudioModule::TakeOpenedOutput(bool wait) {
  if (!_opening.valid()) return;
  if (!wait && _opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  DeviceOpening opened = _opening.get();
  if (opened.device) {
    Log::Info("Audio: {}", opened.description);
    _backend = std::move(opened.device);
  } else {
    Log::Warning("Audio: no sound device ({}); playing on the null device", opened.error);
    _backend = std::make_unique<NullAudioBackend>(*_mixer);
  }
}

void AudioModule::OpenDevice() {
  if (!_openOnAsk) return;
  _openOnAsk = false;
  std::string error;
  auto device = SdlAudioBackend::Open(*_mixer, error);
  if (!device) {
    Log::Warning("Audio: no sound device ({}); playing on the null device", error);
    return;
  }
  Log::Info("Audio: {}", DescribeDevice(*device));
  _backend = std::move(device);
}

const AudioBackend& AudioModule::Backend() {
  TakeOpenedOutput(true);
  return *_backend;
}

void AudioModule::PollInput(Engine& engine) {
  // Until the device is open nothing moves the voices on: they sound from their start once it is.
  TakeOpenedOutput(false);
  if (_backend) _backend->Advance(engine.GetTime().unscaledDeltaTime);
  if (_warmUpLoops && engine.GetTime().frameCount > 1) {
    // One at a time on one thread, so the frames drawn meanwhile keep the rest of the machine; a
    // level that wants its land's pair sooner makes or waits for just those two.
    _warmUpLoops = false;
    _loopsWarmUp = std::async(std::launch::async, [closing = &_closing] {
      for (const std::string& name : SoundSynthesizer::LoopNames())
        if (!*closing) SoundSynthesizer::Loops({name});
    });
  }
}

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Add<AudioSource>(); }

}  // namespace shardshot
