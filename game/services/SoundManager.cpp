#include "game/services/SoundManager.h"

#include <utility>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "game/economy/GunManager.h"
#include "game/services/SettingsSwitches.h"

namespace shardshot {

namespace {
// The delayed key sound lands as the flying coin or key reaches the HUD.
constexpr float kKeySoundDelay = 0.5f;
}  // namespace

void SoundManager::Describe(Fields& f) {
  f("shotgunShoot", shotgunShoot);
  f("crossbowShoot", crossbowShoot);
  f("rocks", rocks);
  f("rocks2", rocks2);
  f("steps", steps);
  f("kill", kill);
  f("win", win);
  f("pump1", pump1);
  f("pump2", pump2);
  f("key", key);
  f("cannonShoot", cannonShoot);
  f("debug", debug);
}

void SoundManager::Awake() {
  Instance();
  _gunIndex = GunManager::GetGunIndex();
  if (debug) Log::Info("GUN INDEX: {0}", _gunIndex);
}

void SoundManager::Start() { AddSources(); }

// Sources are added before the first frame, or at the first sound if one is asked for sooner
// (a manager created on demand in the middle of a frame).
void SoundManager::AddSources() {
  if (_audioSource) return;
  _audio = Object().GetEngine().GetModule<AudioModule>();
  _audioSource = MakeRef(&Object().AddComponent<AudioSource>());
  AudioSource& stepsSource = Object().AddComponent<AudioSource>();
  stepsSource.SetPlayOnAwake(false);
  stepsSource.SetLoop(false);
  if (_audio) stepsSource.SetClip(_audio->Sounds().Find(steps));
  _stepsAudioSource = MakeRef(&stepsSource);
  CheckClipNames();
}

void SoundManager::CheckClipNames() const {
  if (!_audio) return;
  const std::pair<const char*, const std::string*> fields[] = {
      {"shotgunShoot", &shotgunShoot}, {"crossbowShoot", &crossbowShoot}, {"rocks", &rocks},
      {"rocks2", &rocks2},             {"steps", &steps},                 {"kill", &kill},
      {"win", &win},                   {"pump1", &pump1},                 {"pump2", &pump2},
      {"key", &key},                   {"cannonShoot", &cannonShoot}};
  for (const auto& [field, name] : fields)
    if (!_audio->Sounds().Has(*name))
      Log::Error("SoundManager on '{}': {} names no sound '{}'; it stays silent", Object().Name(), field, *name);
}

void SoundManager::PlayOneShot(const std::string& clipName) {
  AddSources();
  if (!_audio || !SettingsSwitches::IsSoundOn()) return;
  // An unknown name was reported when the sources were added.
  if (auto clip = _audio->Sounds().Find(clipName)) _audioSource->PlayOneShot(std::move(clip));
}

void SoundManager::PlayShot() {
  if (debug) Log::Info("SOUND MANAGER: Play Shot [{0}]", _gunIndex);
  PlayOneShot(_gunIndex == CrossbowGunIndex ? crossbowShoot : shotgunShoot);
}

void SoundManager::PlayPump1() {
  if (debug) Log::Info("SOUND MANAGER: Play Pump 1");
  PlayOneShot(pump1);
}

void SoundManager::PlayPump2() {
  if (debug) Log::Info("SOUND MANAGER: Play Pump 2");
  PlayOneShot(pump2);
}

void SoundManager::PlayKill() {
  if (debug) Log::Info("SOUND MANAGER: Play Kill");
  PlayOneShot(kill);
}

void SoundManager::PlayRocks() {
  if (debug) Log::Info("SOUND MANAGER: Play Rocks");
  PlayOneShot(rocks);
  PlayOneShot(rocks2);
}

void SoundManager::PlayKey(bool instant) {
  if (instant) {
    PlayOneShot(key);
    return;
  }
  // Each request runs its own routine, so several in one frame each play.
  StartRoutine("PlayKeySound", PlayKeySound());
}

Routine SoundManager::PlayKeySound() {
  co_await Wait::Seconds(kKeySoundDelay);
  if (debug) Log::Info("Play key sound");
  PlayOneShot(key);
}

void SoundManager::PlaySteps() {
  if (debug) Log::Info("SOUND MANAGER: Play Steps");
  AddSources();
  if (SettingsSwitches::IsSoundOn()) _stepsAudioSource->Play();
}

void SoundManager::StopSteps() {
  if (debug) Log::Info("SOUND MANAGER: Stop Steps");
  AddSources();
  _stepsAudioSource->Stop();
}

void SoundManager::PlayWin() {
  if (debug) Log::Info("SOUND MANAGER: Play Win");
  PlayOneShot(win);
}

void SoundManager::Silence() {
  AddSources();
  _audioSource->Stop();
  _stepsAudioSource->Stop();
}

void SoundManager::PlayCannonShot() { PlayOneShot(cannonShoot); }

void SoundManager::ChangeGunIndex(int index) { _gunIndex = index; }

}  // namespace shardshot
