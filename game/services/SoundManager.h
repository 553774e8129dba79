#pragma once
// The level's sound effects. Every operation plays one authored clip; the only choice made here
// is the shot sound, which depends on the equipped gun. One-shot effects overlap on one source;
// footsteps have a source of their own so they can be stopped when the rig halts. The land's
// music and ambience loop on two quieter sources of their own for the whole level, and every
// press on a UI button clicks. Clip fields name clips of the audio module's sound bank; the
// defaults are the game's own effects. While the player's sound switch is off nothing plays;
// switched on again, the land's loops start again.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/base/Singleton.h"

namespace shardshot {

class AudioModule;
class AudioSource;

class SoundManager : public SingletonDestroy<SoundManager> {
  SHARDSHOT_COMPONENT(SoundManager)
 public:
  /// The gun whose shots sound like a crossbow; every other gun sounds like a shotgun.
  static constexpr int CrossbowGunIndex = 6;

  std::string shotgunShoot = "shotgun_shot";
  std::string crossbowShoot = "crossbow_shot";
  std::string rocks = "rocks_1";
  std::string rocks2 = "rocks_2";
  std::string steps = "steps";
  std::string kill = "kill";
  std::string win = "win";
  std::string pump1 = "pump_1";
  std::string pump2 = "pump_2";
  std::string key = "key";
  std::string cannonShoot = "cannon_shot";
  std::string uiTap = "ui_tap";
  float musicVolume = 0.3f;      // the land's music, under the effects
  float ambienceVolume = 0.25f;  // the land's air, under the music
  bool debug = false;  // a log line for each sound played

  /// Authored fields: the clip names above and debug.
  void Describe(Fields& fields) override;
  /// Records itself as the scene's instance and reads the equipped gun.
  void Awake() override;
  /// Adds the one-shot, footstep and loop sources, and clicks on every UI button press.
  void Start() override;

  /// The shot of the equipped gun.
  void PlayShot();
  /// The first half of a reload.
  void PlayPump1();
  /// The second half of a reload.
  void PlayPump2();
  /// A kill or hit.
  void PlayKill();
  /// Breaking: both rock clips at once.
  void PlayRocks();
  /// A key or coin pick-up: now when `instant`, otherwise 0.5 s of game time later.
  void PlayKey(bool instant);
  /// Starts the footsteps from the beginning.
  void PlaySteps();
  /// Stops the footsteps.
  void StopSteps();
  /// Level won.
  void PlayWin();
  /// The finale's launcher shot.
  void PlayCannonShot();
  /// Sets the equipped gun, which picks the shot sound.
  void ChangeGunIndex(int index);
  /// Stops every sound playing now (the player turned sound off).
  void Silence();

  /// Loops the music and ambience of `land` for the rest of the level (an empty name leaves
  /// that loop out); they sound only while the sound switch is on.
  void PlayLandLoops(const std::string& land, const std::string& music, const std::string& ambience);
  /// Starts the land's loops again after the player turned sound back on.
  void ResumeLandLoops();
  /// The click of a UI button press.
  void PlayUiTap();
  /// The land whose loops were asked for ("" when none), and its two loops.
  const std::string& Land() const { return _land; }
  const std::string& Music() const { return _music; }
  const std::string& Ambience() const { return _ambience; }

 private:
  void AddSources();
  void CheckClipNames() const;
  void PlayOneShot(const std::string& clipName);
  void AddLoopSources();
  void StartLoops();
  Routine PlayKeySound();

  AudioModule* _audio = nullptr;  // null when the engine runs without sound
  Ref<AudioSource> _audioSource;
  Ref<AudioSource> _stepsAudioSource;
  Ref<AudioSource> _musicSource;
  Ref<AudioSource> _ambienceSource;
  std::string _land, _music, _ambience;
  int _gunIndex = 0;
};

}  // namespace shardshot
