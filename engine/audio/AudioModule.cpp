#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/audio/SoundSynthesizer.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace shardshot {

AudioModule::AudioModule(AudioOutput output) : _mixer(std::make_shared<Mixer>()) {
  _sounds.AddGameEffects();
  _sounds.AddGameLoops();
  if (output == AudioOutput::Device) {
    std::string error;
    _backend = SdlAudioBackend::Open(*_mixer, error);
    if (!_backend) Log::Warning("Audio: no sound device ({}); playing on the null device", error);
  }
  if (!_backend) _backend = std::make_unique<NullAudioBackend>(*_mixer);
  // Played on a device, the lands' loops are made in the background once the first frame is
  // out, so no level start waits for its land's; headless runs make each when it is first wanted.
  _warmUpLoops = output == AudioOutput::Device;
}

AudioModule::~AudioModule() = default;

void AudioModule::PollInput(Engine& engine) {
  _backend->Advance(engine.GetTime().unscaledDeltaTime);
  if (_warmUpLoops && engine.GetTime().frameCount > 1) {
    // One at a time on one thread, so the frames drawn meanwhile keep the rest of the machine; a
    // level that wants its land's pair sooner makes or waits for just those two.
    _warmUpLoops = false;
    _loopsWarmUp = std::async(std::launch::async, [] {
      for (const std::string& name : SoundSynthesizer::LoopNames()) SoundSynthesizer::Loops({name});
    });
  }
}

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Add<AudioSource>(); }

}  // namespace shardshot
