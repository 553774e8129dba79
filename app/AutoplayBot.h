#pragma once
// The built-in player of --autoplay. It plays through the pointer alone, the way a person does:
// the device polls it once a frame like a finger. It looks at the screen (which panels are up,
// where the enemies stand, where the reticle is, what the buttons say) and answers with touches:
// it touches the start button, drags the reticle onto a fire ball in flight or else the nearest
// enemy (through its shield when the shield hides it) and lifts (single-shot guns) or holds
// (queue guns) to fire, and taps the buttons of every screen and advertisement.
// It waits for a travelling bullet to land before it shoots its enemy again, and never holds
// fire across a hostage. A run can lend it one gun for every level, as the game lends a gun.
// It shoots the level's key when it sees it and no enemy is near, takes the plain collect after
// collecting one (the way to the chests screen), and opens the chests one by one, buying more
// for an advertisement when it takes rewarded offers.
// It shoots a barrel rather than an enemy when an enemy and no hostage stands within its blast,
// throws a bomb from the HUD at a crowd of three or more, and answers the bomb panel.
// The bonus finales are played by a part of their own (AutoplayFinales), which gets the finger
// whenever a finale wants it.
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayFinales.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/device/PointerSource.h"
#include "engine/device/ScriptedPointer.h"

namespace shardshot {

class BarrelUc;
class BoxUc;
class Button;
class ChainUc;
class ChestsScreenUc;
class EcsStartup;
class EmitterUc;
class Engine;
class EnemyUc;
class GunContentUc;
class GunUc;
class KeyUc;
class ReturnScreenUc;
class RewardedGunUc;
class RewardedLevelScreenUc;
class StartButtonUc;
class StonesUc;
class Resources;
class SceneObject;
class Transform;

/// How the bot plays; content/settings/autoplay.json, optionally patched by --bot-settings.
struct AutoplaySettings {
  /// The settings file in the content folder.
  static constexpr const char* kSettingsName = "settings/autoplay";

  int reactionFrames = 6;    // frames between one gesture's end and the next decision
  int lookFrames = 20;       // frames a newly opened screen is looked at before it is answered
  int dragFrames = 5;        // frames a drag of the reticle takes
  int holdFrames = 30;       // frames a queue gun is held on its target
  int touchFrames = 4;       // frames a tap on a button or the start button is held
  int closeAdFrames = 90;    // frames an interstitial is watched before its close is pressed
  float reach = 19.5;         // distance from the camera within which enemies are shot at
  bool preferHeads = true;   // aim at a head that is in plain sight rather than the body
  bool waitForLanding = true;  // hold fire at an enemy a hit has thrown into the air
  bool shootFireBalls = true;  // shoot down a thrown fire ball before anything else
  Vec2 aimOffset{0};         // screen pixels added to every aim point (a miss on purpose)
  bool watchAds = true;      // take every rewarded offer
  // Every this many win screens the plain collect instead of the multiplied one, because only the
  // plain one leads on to the gun or bonus-level offer while the advertisement that was just
  // watched is reloading; 0: always the multiplied collect.
  int plainCollectEvery = 3;
  // With watchAds, seconds the bot lingers in the pre-game shop of a new day's first level for an
  // advertisement to load (the welcome-back gift needs one).
  float adWaitSeconds = 5;
  int continuesPerLevel = -1;  // continues for an advertisement before replaying; -1: no limit
  int upgradesPerLevel = 2;  // money upgrades bought in each pre-game shop
  std::string reticle = "Aim/Reticle";  // the HUD element the shots go through, by its path under the canvas
  int gun = -1;              // the gun lent for every level (a gun index); -1: the player's own choice
  int reviewStars = 5;       // stars given in the review dialogue, then "Submit"; 0 answers "Not now"
  bool tryGuns = false;      // in the gun carousel, borrow a better gun for an advertisement

  void Describe(Fields& f);
};

/// The settings from content/settings/autoplay.json with the keys of `patchPath` (when not
/// empty) laid over them. Faults name the file and the place and give nullopt.
std::optional<AutoplaySettings> LoadAutoplaySettings(Resources& resources, const std::string& patchPath);

class AutoplayBot : public PointerSource {
 public:
  /// What the bot did, for the run report.
  struct Counts {
    int aimedShots = 0;   // drags that fired at an enemy
    int headAims = 0;     // of those, at a head
    int fireBallAims = 0; // of those, at a fire ball in flight
    int starts = 0;       // levels started from the start button
    int upgrades = 0;     // upgrades bought in the shop
    int continues = 0;    // lose or hostage screens continued for an advertisement
    int replays = 0;      // levels replayed from a lose or hostage screen
    int collects = 0;     // win screens answered
    int adsClosed = 0;    // advertisements closed with their button
    int reviewsAnswered = 0;  // review dialogues rated and submitted
    int carouselDrags = 0;  // drags of the gun carousel towards the gun picked
    int gunsPicked = 0;   // select or try pressed in the gun carousel
    int keyAims = 0;      // drags that fired at a level's key
    int chestTaps = 0;    // closed chests tapped on the chests screen
    int chestOffersTaken = 0;     // more chests bought with an advertisement
    int chestOffersDeclined = 0;  // "no thanks" to that offer
    int offersTaken = 0;  // gun and bonus-level offers answered with the advertisement
    int offersDeclined = 0;  // gun and bonus-level offers answered with "no thanks"
    int giftsCollected = 0;  // welcome-back gifts taken (with or without the advertisement)
    int taskPanelsAnswered = 0;  // task reward panels answered (Collect, no thanks or "CONTINUE")
    // Barrels and bombs.
    int barrelAims = 0;          // drags that fired at a barrel with enemies around it
    int bombThrows = 0;          // taps on the HUD bomb button
    int bossBombs = 0;           // of those, at a ball-throwing boss about to reach the player
    int bombPanelsAnswered = 0;  // bomb panels answered (collect, no thanks or continue)
    // Props.
    int boxAims = 0;      // drags that fired at the box of the colour the task label names
    int chainAims = 0;    // drags that fired at a chain holding its load over enemies
    int stoneAims = 0;    // drags that fired at a stone pile while nothing threatened
    // Spectres and kegs.
    int faintWaits = 0;   // aims that passed over a faint spectre (shots would go through it)
    int kegHolds = 0;     // aims that passed over a keg whose blast would reach a hostage
  };

  AutoplayBot(Engine& engine, AutoplaySettings settings);

  /// The device's once-a-frame poll: decides when the finger is free, then plays one frame.
  void Poll(Input& input) override;
  const Counts& GetCounts() const { return _counts; }
  /// What the bot did in the bonus finales.
  const AutoplayFinales::Counts& GetFinaleCounts() const { return _finales.GetCounts(); }

 private:
  void Decide();
  bool AnswerAdvertisement();
  bool AnswerReview();
  bool AnswerScreens();
  bool StartLevel();
  /// In the pre-game gun carousel: drags the best gun to the centre and selects it (or tries it,
  /// when the settings say so). False when there is nothing (more) to do there.
  bool ChooseGun();
  /// The gun the bot wants from the carousel, or -1 to keep the default. `borrow` tells whether
  /// it is to be tried for an advertisement.
  int BestGun(const GunContentUc& carousel, bool& borrow) const;
  bool Shoot();
  /// Queues a tap on `button` when it is on screen, interactable and on top where it is drawn.
  bool TapButton(Button* button);
  void TapAt(Vec2 screen);
  /// The part to aim at of the nearest enemy in reach, or null.
  const Transform* FindTarget(bool& head);
  /// The nearest fire ball in flight within reach and on screen, or null.
  const Transform* FindFireBall() const;
  bool InPlainSight(const Vec3& point, const EnemyUc& enemy) const;
  /// The level's key when it is worth a shot: in reach, on screen and in plain sight, with no
  /// enemy near enough to be a threat; else null.
  const Transform* FindKey(const Transform* nearestEnemy);
  /// No enemy is near enough to come before a prop (or a key).
  bool NoThreat(const Transform* nearestEnemy) const;
  /// The box of the colour the HUD's task label asks for ("Shoot the red box"), when it is in
  /// reach, on screen, in plain sight and no enemy is a threat.
  const Transform* FindTaskBox(const Transform* nearestEnemy);
  /// A chain in reach whose load hangs over a living enemy, with no enemy a threat.
  const Transform* FindChain(const Transform* nearestEnemy);
  /// A stone pile in reach, on screen and in plain sight, with no enemy a threat: a shot for the
  /// fun of it while the way is clear.
  const Transform* FindStones(const Transform* nearestEnemy);
  /// Finds the level's boxes, chains and stone piles, once a level.
  void GatherProps();
  /// Whether `at` is in reach (`reach` at most), in front of the camera and on the screen.
  bool OnScreen(const Vec3& at, float reach) const;
  /// Answers the chests screen: closed chests one by one, then the offer of more.
  void AnswerChests(ChestsScreenUc& chests);
  bool HostageInTheWay(const Vec3& point) const;
  /// Not worth a shot now: a faint spectre (the shot would pass through), or a keg whose blast
  /// would reach a hostage while it is still far from the player.
  bool HoldFire(const EnemyUc& enemy);
  /// A shot through the reticle at `screen` would go into a hostage.
  bool ShotHitsHostage(Vec2 screen);
  /// A travelling shot is on its way to `enemy`: what it does is seen only when it lands.
  bool ShotInFlight(const EnemyUc& enemy) const;
  /// What a ray from the camera toward `point` meets first, looking `beyond` past it.
  static Transform* FirstSeen(const Vec3& point, float beyond);
  static bool InTheAir(const EnemyUc& enemy);
  void ReportIdle();
  /// Lends the gun of the settings for the coming level, the way the game lends one: the saved
  /// "RewardedGun" that the next gun spawn equips and then clears.
  void LendGun();
  std::optional<Vec2> ReticleOnScreen();
  // Barrels and bombs.
  /// Answers the bomb panel when it is up: collect for an advertisement, else no thanks or continue.
  bool AnswerBombPanel();
  /// A barrel worth a shot: in reach, on screen and in plain sight, with an enemy and no hostage
  /// within its blast; else null.
  const Transform* FindBarrel() const;
  /// Taps the HUD bomb button when bombs are left and three enemies or more stand where a thrown
  /// bomb goes off, with no hostage there.
  bool ThrowBomb();
  /// The scene's object with a T, looked up once and kept while it lives.
  template <typename T>
  T* Find(Ref<T>& kept);
  /// Starts a drag of the reticle onto `target` (tracked while the finger is down): lifted after
  /// the drag for a single-shot gun, held on the target for a queue gun.
  void Fire(const Transform& target, bool queueGun, bool travelling);
  /// Plays one frame of the drag in progress.
  void PlayAim(Input& input);
  std::optional<Vec2> AimPoint(const Transform& target) const;

  Engine& _engine;
  AutoplaySettings _settings;
  ScriptedPointer _finger;
  Counts _counts;
  int _scene = -1;           // the scene handle the per-level state belongs to
  int _waitFrames = 0;       // frames left before the next decision
  std::string _screen;       // the screen being looked at
  int _screenFrames = 0;     // frames it has been up
  int _continues = 0;        // continues taken in this level attempt
  int _upgrades = 0;         // upgrades bought in this level attempt
  int _carouselMoves = 0;    // decisions spent on the gun carousel in this level attempt
  // The drag in progress: the finger went down at `press` while the reticle was at `reticle`,
  // and moves by the target's distance from there.
  struct Aim {
    Ref<Transform> target;
    Vec2 press{0};
    Vec2 reticle{0};
    Vec2 last{0};
    int frame = 0;
    int frames = 0;  // of the whole gesture; the lift is on the last
    bool queueGun = false;
    bool travelling = false;  // a single-shot gun whose hit lands when its bullet arrives
    Ref<EnemyUc> enemy;       // the enemy the target belongs to
    bool key = false;         // the target is the level's key
    bool barrel = false;      // the target is a barrel, held on until it blows up
    Ref<BoxUc> box;           // the target is this box, held on until it breaks
    Ref<ChainUc> chain;       // the target is this chain, held on until it is cut
    Ref<StonesUc> stones;     // the target is a stone of this pile, held on until the pile is shot
    bool prop = false;        // the target is a box or a chain
  };
  // Travelling shots on their way: the enemy, and the unscaled time their hit lands.
  struct InFlight {
    Ref<EnemyUc> enemy;
    float lands = 0;
  };
  std::vector<InFlight> _inFlight;
  std::optional<Aim> _aim;
  /// The aim's target is gone or its enemy dead.
  static bool Done(const Aim& aim);
  /// Notes the travelling shot the lift of `aim` fired.
  void NoteShotInFlight(const Aim& aim);
  // What the bot keeps an eye on in the current scene.
  Ref<EmitterUc> _hud;
  Ref<EcsStartup> _ecs;
  Ref<StartButtonUc> _startButton;
  Ref<GunContentUc> _carousel;
  Ref<GunUc> _gun;
  Ref<KeyUc> _key;
  std::vector<Ref<BoxUc>> _boxes;    // the level's boxes and chains, gathered once a level
  std::vector<Ref<ChainUc>> _chains;
  std::vector<Ref<StonesUc>> _stones;
  bool _propsGathered = false;
  bool _keySeen = false;            // this level's key was in sight
  bool _keyAwaitingChests = false;  // a key collected since the last plain collect (run-wide)
  Ref<RewardedGunUc> _gunOffer;
  Ref<RewardedLevelScreenUc> _bonusLevelOffer;
  Ref<ReturnScreenUc> _welcomeGift;
  std::vector<Ref<EnemyUc>> _enemies;  // every enemy of the level, also those still waiting
  int _enemiesSeenFrame = -1;
  float _idleSince = -1;     // game time since which there has been nothing to shoot at
  float _shopSince = -1;     // unscaled time the bot first looked at this level's start button
  int _sceneDay = -1;        // the local date (yyyymmdd) when the current level was loaded
  bool _newDay = false;      // the date changed since the level before
  bool _idleReported = false;
  Ref<SceneObject> _advertisement;
  int _advertisementFrames = 0;
  AutoplayFinales _finales;
};

}  // namespace shardshot
