/*
 * Turns game events into clips found by name. Effects go through PlayOneShot, which reads the
 * sound switch at that moment, while footsteps and the land's two loops play on sources that can
 * be stopped on their own. AddSources and AddLoopSources make the sources on first need, so a
 * sound may be asked for before Start. PlayLandLoops stores the loop names, and StartLoops reads
 * them both then and when sound is switched back on.
 */
#include "game/services/SoundManager.h"

#include <utility>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/economy/GunManager.h"
#include "game/services/PlayStats.h"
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
  f("uiTap", uiTap);
  // Both volumes are read once, when AddLoopSources makes the loop sources; a later change to the
  // fields does not reach them.
  f("musicVolume", musicVolume, Between(0, 1));
  f("ambienceVolume", ambienceVolume, Between(0, 1));
  f("debug", debug);
}

void SoundManager::Awake() {
  Instance();
  // A copy taken once: a gun equipped later changes the shot sound only through ChangeGunIndex.
  _gunIndex = GunManager::GetGunIndex();
  if (debug) Log::Info("GUN INDEX: {0}", _gunIndex);
}

void SoundManager::Start() {
  AddSources();
  // One hook for every button of every screen: the press itself clicks, before its action runs.
  if (auto* ui = Object().GetEngine().GetModule<UiModule>())
    ui->buttonPressed.AddListener(Life(), [this](Button&) { PlayUiTap(); });
}

// Sources are added before the first frame, or at the first sound if one is asked for sooner
// (a manager created on demand in the middle of a frame).
void SoundManager::AddSources() {
  // Later calls end here, so the clip names are checked and reported once, not at each sound.
  if (_audioSource) return;
  _audio = Object().GetEngine().GetModule<AudioModule>();
  _audioSource = MakeRef(&Object().AddComponent<AudioSource>());
  AudioSource& stepsSource = Object().AddComponent<AudioSource>();
  stepsSource.SetPlayOnAwake(false);
  stepsSource.SetLoop(false);
  // Without an audio module the source is still made and only its clip stays unset, so StopSteps
  // and Silence can use it without a check.
  if (_audio) stepsSource.SetClip(_audio->Sounds().Find(steps));
  _stepsAudioSource = MakeRef(&stepsSource);
  CheckClipNames();
}

void SoundManager::CheckClipNames() const {
  if (!_audio) return;
  // Each row ties a field's authored name to its current value, so the error can say which field
  // to correct. A new clip field needs a row here, or its bad name goes unreported.
  const std::pair<const char*, const std::string*> fields[] = {
      {"shotgunShoot", &shotgunShoot}, {"crossbowShoot", &crossbowShoot}, {"rocks", &rocks},
      {"rocks2", &rocks2},             {"steps", &steps},                 {"kill", &kill},
      {"win", &win},                   {"pump1", &pump1},                 {"pump2", &pump2},
      {"key", &key},                   {"cannonShoot", &cannonShoot},     {"uiTap", &uiTap}};
  for (const auto& [field, name] : fields)
    if (!_audio->Sounds().Has(*name))
      Log::Error("SoundManager on '{}': {} names no sound '{}'; it stays silent", Object().Name(), field, *name);
}

void SoundManager::PlayOneShot(const std::string& clipName) {
  AddSources();
  // This also covers the delayed key: if sound is turned off during its 0.5 s wait, the key stays
  // silent.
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
  // Footsteps bypass PlayOneShot, so the switch has to be checked here as well.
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
  // The loop sources are empty until a land is asked for. The land's names are kept, as
  // ResumeLandLoops starts from them.
  if (_musicSource) _musicSource->Stop();
  if (_ambienceSource) _ambienceSource->Stop();
}

void SoundManager::PlayLandLoops(const std::string& land, const std::string& music, const std::string& ambience) {
  // Stored before the switch is looked at, so a land entered with sound off can still be started
  // by ResumeLandLoops.
  _land = land;
  _music = music;
  _ambience = ambience;
  if (debug) Log::Info("SOUND MANAGER: Play Land [{0}] music [{1}] ambience [{2}]", land, music, ambience);
  AddSources();
  if (_audio) {
    _audio->Sounds().Prepare({music, ambience});  // both made at once, the land's first time
    for (const std::string* name : {&music, &ambience})
      if (!name->empty() && !_audio->Sounds().Has(*name))
        Log::Error("SoundManager on '{}': the land {} has no loop named '{}'; it stays silent", Object().Name(), land,
                   *name);
  }
  StartLoops();
}

void SoundManager::ResumeLandLoops() {
  // With no land there is nothing to resume, and returning here avoids making loop sources for
  // such a scene.
  if (_land.empty()) return;
  if (debug) Log::Info("SOUND MANAGER: Resume Land [{0}]", _land);
  StartLoops();
}

// The loop sources come with the first land: a scene without one has none.
void SoundManager::AddLoopSources() {
  AddSources();
  // Both loop sources are made in one call, so this one check stands for the two.
  if (_musicSource) return;
  for (auto [source, volume] : {std::pair{&_musicSource, musicVolume}, {&_ambienceSource, ambienceVolume}}) {
    AudioSource& loop = Object().AddComponent<AudioSource>();
    loop.SetPlayOnAwake(false);
    loop.SetLoop(true);
    loop.SetVolume(volume);
    *source = MakeRef(&loop);
  }
}

// Starts both loops from the stored names. With sound off it only makes the sources and counts
// nothing; with sound on the stats are updated before the audio module is checked, so an engine
// without sound still records them.
void SoundManager::StartLoops() {
  AddLoopSources();
  if (!SettingsSwitches::IsSoundOn()) return;
  PlayStats& stats = PlayStats::Current();
  if (!_music.empty()) {
    ++stats.musicStarts;
    // A resume counts as a start too: a land begun with sound on, silenced and resumed once adds 2
    // here.
    ++stats.musicByLand[_land].starts;
    stats.musicByLand[_land].music = _music;
  }
  if (!_ambience.empty()) stats.musicByLand[_land].ambience = _ambience;
  if (!_audio) return;
  for (auto [source, name] : {std::pair{&_musicSource, &_music}, {&_ambienceSource, &_ambience}}) {
    (*source)->Stop();
    // The source is already stopped at this point, so an empty or unknown name leaves it silent
    // instead of playing the previous land's clip.
    auto clip = name->empty() ? nullptr : _audio->Sounds().Find(*name);
    if (!clip) continue;
    (*source)->SetClip(std::move(clip));
    (*source)->Play();
  }
}

void SoundManager::PlayUiTap() {
  // Counted ahead of the switch check in PlayOneShot, so taps are tallied with sound off too.
  ++PlayStats::Current().uiTaps;
  if (debug) Log::Info("SOUND MANAGER: Play UI Tap");
  PlayOneShot(uiTap);
}

void SoundManager::PlayCannonShot() { PlayOneShot(cannonShoot); }

void SoundManager::ChangeGunIndex(int index) { _gunIndex = index; }

}  // namespace shardshot
