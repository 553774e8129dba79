/*
 * Ties a scene object to the shared mixer. Awake registers a mixer source, and playback, volume
 * and stopping then go through its id until OnDestroy removes it. A null _mixer is the silent
 * state, in which setters only store their values for Awake to pick up. _voice tracks just the
 * clip begun by Play.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace shardshot {

void AudioSource::Describe(Fields& f) {
  f("clip", _clipName);
  f("volume", _volume, Between(0, 1));
  f("loop", _loop);
  f("playOnAwake", _playOnAwake);
}

void AudioSource::Awake() {
  _volume = std::clamp(_volume, 0.0f, 1.0f);
  auto* module = Object().GetEngine().GetModule<AudioModule>();
  if (!module) {
    Log::Debug("AudioSource on '{}': the engine has no audio module, so it stays silent", Object().Name());
    return;
  }
  _mixer = module->SharedMixer();
  _source = _mixer->AddSource();
  _mixer->SetSourceVolume(_source, _volume);
  // A clip set before Awake wins over the authored name.
  if (!_clip && !_clipName.empty()) {
    _clip = module->Sounds().Find(_clipName);
    if (!_clip) Log::Error("AudioSource on '{}': no sound named '{}'", Object().Name(), _clipName);
  }
}

void AudioSource::OnEnable() {
  // Checking the clip here spares a source used only for one-shots the warning Play would log.
  if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (_mixer) _mixer->RemoveSource(_source);
  _mixer.reset();
}

void AudioSource::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  if (_mixer) _mixer->SetSourceVolume(_source, _volume);
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  // Voice ids count upward, so the id of a finished voice matches nothing in the mixer.
  if (_mixer && _voice) _mixer->SetLoop(_voice, loop);
}

bool AudioSource::ReadyToPlay(const char* what, const AudioClip* clip) const {
  if (!_mixer) return false;
  if (!IsActiveAndEnabled()) {
    Log::Warning("AudioSource on '{}': {} while the source is disabled", Object().Name(), what);
    return false;
  }
  if (!clip) {
    Log::Warning("AudioSource on '{}': {} without a clip", Object().Name(), what);
    return false;
  }
  return true;
}

void AudioSource::Play() {
  if (!ReadyToPlay("Play", _clip.get())) return;
  // Stops this one voice rather than the whole source, so one-shots carry on.
  if (_voice) _mixer->Stop(_voice);
  _voice = _mixer->Start(_source, _clip, 1.0f, _loop);
}

void AudioSource::Stop() {
  if (_mixer) _mixer->StopSource(_source);
  _voice = 0;
}

bool AudioSource::IsPlaying() const { return _mixer && _mixer->IsSourceSounding(_source); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!ReadyToPlay("PlayOneShot", clip.get())) return;
  // The voice id is not kept, so only Stop can silence a one-shot early. The scale multiplies the
  // source volume: 0.5 on a source at 0.8 gives 0.4.
  _mixer->Start(_source, std::move(clip), std::max(0.0f, volumeScale), false);
}

}  // namespace shardshot
