#include "app/AutoplayBot.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/anim/AnimController.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/enemies/BallUc.h"
#include "game/enemies/BodyColliderUc.h"
#include "game/enemies/EnemyUc.h"
#include "game/enemies/GhostUc.h"
#include "game/enemies/KegBlastUc.h"
#include "game/level/ShootData.h"
#include "game/props/BarrelUc.h"
#include "game/props/BombController.h"
#include "game/props/BombExplosionUc.h"
#include "game/enemies/DaemonUc.h"
#include "game/startup/EcsStartup.h"
#include "game/player/AimSystem.h"
#include "game/player/GunSystem.h"
#include "game/player/GunUc.h"
#include "game/player/ShotResolution.h"
#include "game/player/StartButtonUc.h"
#include "game/props/BoxUc.h"
#include "game/props/ChainUc.h"
#include "game/props/StonesUc.h"
#include "game/screens/ChestButtonUc.h"
#include "game/screens/ChestsScreenUc.h"
#include "game/screens/EmitterUc.h"
#include "game/screens/GunBlockUc.h"
#include "game/screens/GunContentUc.h"
#include "game/screens/KeyUc.h"
#include "game/base/GamePrefs.h"
#include "game/economy/GunManager.h"
#include "game/screens/HostageScreenUc.h"
#include "game/screens/LoseScreenUc.h"
#include "game/screens/RewardedEnemyScreenUc.h"
#include "game/screens/ReturnScreenUc.h"
#include "game/screens/RewardedGunUc.h"
#include "game/screens/RewardedLevelScreenUc.h"
#include "game/screens/WinScreenUc.h"
#include "game/services/AdsManager.h"
#include "game/services/AppRaterManager.h"
#include "game/services/LocalAdNetwork.h"
#include "game/services/LocalReviewService.h"

namespace shardshot {

namespace {
constexpr const char* kSettingsName = AutoplaySettings::kSettingsName;
const int kGunReady = AnimController::StringToHash("Ready");
constexpr float kIdleReportSeconds = 30;
constexpr float kAirborneSpeed = 1.5f;  // units per second up or down
constexpr float kKegCloseDistance = 6.0f;  // a keg this near the player is shot whoever stands by it
constexpr float kLandingMargin = 0.1f;  // seconds after a travelling hit is due before it is seen
constexpr float kKeyThreatDistance = 8;  // an enemy this near the camera comes before a key
// Where a thrown bomb goes off: it leaves the camera at about 6.7 m/s ahead and 3.3 m/s up and
// lands some nine metres ahead on level ground before its fuse ends.
constexpr float kBombLandsAhead = 9;
constexpr int kBombCrowd = 3;  // living enemies within a bomb's reach worth a bomb
// A ball-throwing boss this near the player is worth a bomb on its own: a late gun not yet
// upgraded may not break it before it arrives.
constexpr float kBombBossNear = 14;
constexpr const char* kTaskLabel = "Achievement/Task";  // the HUD's label of the level's task
constexpr float kUnderLoad = 1.2f;  // an enemy this near below a chain's load, across, is under it

bool Shown(const SceneObject* o) { return o && o->ActiveInHierarchy(); }

const std::string& Label(const Text* text) {
  static const std::string none;
  return text ? text->GetText() : none;
}

// The text of the first label under `object` named `name`.
const Text* FindLabel(SceneObject& object, std::string_view name) {
  for (Text* t : object.GetComponentsInChildren<Text>())
    if (t->Object().Name() == name) return t;
  return nullptr;
}
}  // namespace

void AutoplaySettings::Describe(Fields& f) {
  f("reactionFrames", reactionFrames, Between(0, 600));
  f("lookFrames", lookFrames, Between(0, 600));
  f("dragFrames", dragFrames, Between(0, 600));
  f("holdFrames", holdFrames, Between(0, 600));
  f("touchFrames", touchFrames, Between(0, 600));
  f("closeAdFrames", closeAdFrames, Between(0, 3600));
  f("reach", reach, Above(0, 1000));
  f("preferHeads", preferHeads);
  f("waitForLanding", waitForLanding);
  f("shootFireBalls", shootFireBalls);
  f("aimOffset", aimOffset, Between(-10000, 10000));
  f("watchAds", watchAds);
  f("plainCollectEvery", plainCollectEvery, Between(0, 1000));
  f("adWaitSeconds", adWaitSeconds, Between(0, 60));
  f("continuesPerLevel", continuesPerLevel, Between(-1, 1000));
  f("upgradesPerLevel", upgradesPerLevel, Between(0, 1000));
  f("reticle", reticle, NotEmpty());
  f("reviewStars", reviewStars, Between(0, AppRater::LocalReviewManager::kStars));
  f("gun", gun, Between(-1, 1000));
  f("tryGuns", tryGuns);
}

std::optional<AutoplaySettings> LoadAutoplaySettings(Resources& resources, const std::string& patchPath) {
  ContentErrors errors;
  std::string file = resources.FileName(kSettingsName);
  auto json = resources.ReadJson(kSettingsName, errors);
  if (json && !patchPath.empty()) {
    std::ifstream in(patchPath, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    std::optional<nlohmann::json> patch;
    if (!in.is_open()) {
      errors.Add(patchPath, "", "cannot be read");
    } else if (patch = Resources::ParseJson(text, patchPath, errors); !patch) {
      // malformed: the parser said where
    } else if (!patch->is_object()) {
      errors.Add(patchPath, "", "is not a JSON object");
    } else {
      json->merge_patch(*patch);
      file += " patched by " + patchPath;
    }
  }
  AutoplaySettings settings;
  if (json) {
    Fields fields(*json, file, "", errors);
    settings.Describe(fields);
    fields.Finish({"$comment"});
    if (settings.gun >= 0) {
      // A gun the game does not have would be refused at every spawn: say so before the run.
      auto shoot = resources.ReadJson("data/Shoot", errors);
      const size_t guns = shoot && shoot->contains("guns") && (*shoot)["guns"].is_array() ? (*shoot)["guns"].size() : 0;
      if (shoot && static_cast<size_t>(settings.gun) >= guns)
        errors.Add(file, "gun", fmt::format("is {}, but {} has {} guns (0 to {})", settings.gun,
                                            resources.FileName("data/Shoot"), guns, static_cast<int>(guns) - 1));
    }
  }
  resources.Report(errors);
  if (!errors.Empty()) return std::nullopt;
  return settings;
}

AutoplayBot::AutoplayBot(Engine& engine, AutoplaySettings settings)
    : _engine(engine), _settings(std::move(settings)), _finales(engine) {}

void AutoplayBot::Poll(Input& input) {
  if (_scene != _engine.SceneHandle()) {
    // A new level attempt: whatever the finger was doing belonged to the old scene.
    _scene = _engine.SceneHandle();
    _finger = ScriptedPointer();
    _aim.reset();
    _hud = {};
    _ecs = {};
    _startButton = {};
    _carousel = {};
    _gun = {};
    _key = {};
    _keySeen = false;
    _boxes.clear();
    _chains.clear();
    _stones.clear();
    _propsGathered = false;
    _gunOffer = {};
    _bonusLevelOffer = {};
    _welcomeGift = {};
    _enemies.clear();
    _inFlight.clear();
    _enemiesSeenFrame = -1;
    _idleSince = -1;
    _idleReported = false;
    _shopSince = -1;
    const WallDate today = _engine.GetClock().LocalDateTime();
    const int day = today.year * 10000 + today.month * 100 + today.day;
    _newDay = _sceneDay >= 0 && day != _sceneDay;
    _sceneDay = day;
    _waitFrames = _settings.lookFrames;
    _continues = _upgrades = _carouselMoves = 0;
    _screen.clear();
    _finales.Reset();
  }
  ++_screenFrames;
  LendGun();
  if (_aim) return PlayAim(input);
  // A finale that wants the finger has it once the bot's own gesture is over.
  if (_finger.Idle() && _finales.Poll(input)) return;
  if (_finger.Idle()) {
    if (input.Pointer().held) _finger.Release(input.Pointer().position);
    if (_waitFrames > 0) {
      --_waitFrames;
    } else if (!_engine.SceneLoadPending()) {
      Decide();
    }
  }
  _finger.Poll(input);
}

void AutoplayBot::Decide() {
  // Advertisements cover everything, screens cover the level, and the level starts before play.
  if (AnswerReview() || AnswerAdvertisement() || AnswerBombPanel() || AnswerScreens() || StartLevel())
    _idleSince = -1;  // busy with something other than enemies
  else
    Shoot();
  // Whatever it did, or with nothing to do, the bot looks again a moment later.
  if (!_aim) _waitFrames = _settings.reactionFrames;
}

bool AutoplayBot::AnswerAdvertisement() {
  auto* network = AdsManager::Exists() ? dynamic_cast<LocalAdNetwork*>(AdsManager::Instance().Network()) : nullptr;
  SceneObject* overlay = network ? network->Overlay() : nullptr;
  if (!overlay) return false;
  if (overlay != _advertisement.Get()) {
    _advertisement = overlay->GetRef();
    _advertisementFrames = 0;
  }
  ++_advertisementFrames;
  // A rewarded video is watched until it says the reward is earned; an interstitial for a while.
  const bool rewarded = Label(FindLabel(*overlay, "Title")) == "REWARDED VIDEO";
  const bool done = rewarded ? Label(FindLabel(*overlay, "Countdown")) == "Reward earned!"
                             : _advertisementFrames >= _settings.closeAdFrames;
  if (!done) return true;
  if (TapButton(overlay->GetComponentInChildren<Button>())) ++_counts.adsClosed;
  return true;
}

// The review dialogue draws above everything, advertisements included. The bot taps its stars
// and "Submit", or "Not now" when it gives none.
bool AutoplayBot::AnswerReview() {
  if (!AppRater::AppRaterManager::Exists()) return false;
  auto* local = dynamic_cast<AppRater::LocalReviewManager*>(AppRater::AppRaterManager::Instance().Service());
  SceneObject* overlay = local ? local->Overlay() : nullptr;
  if (!overlay) return false;
  auto button = [overlay](const std::string& name) -> Button* {
    Transform* t = overlay->GetTransform().Find("Card/" + name);
    return t ? t->Object().GetComponent<Button>() : nullptr;
  };
  if (_settings.reviewStars <= 0) TapButton(button("NotNow"));
  else if (local->Rating() != _settings.reviewStars) TapButton(button("Star" + std::to_string(_settings.reviewStars)));
  else if (TapButton(button("Submit"))) ++_counts.reviewsAnswered;
  return true;
}

bool AutoplayBot::AnswerScreens() {
  EmitterUc* hud = Find(_hud);
  if (!hud) return false;
  std::string screen;
  // The chests screen opens over the win screen, which stays under it.
  auto* win = hud->completeParent ? hud->completeParent->GetComponent<WinScreenUc>() : nullptr;
  ChestsScreenUc* chests = win && Shown(win->chestsScreen.Get()) ? win->chestsScreen->GetComponent<ChestsScreenUc>() : nullptr;
  if (chests) screen = "chests";
  else if (Shown(hud->completeParent.Get())) screen = "win";
  else if (Shown(hud->loseParent.Get())) screen = "lose";
  else if (Shown(hud->hostagePanel.Get())) screen = "hostage";
  // The task reward panel draws over the bonus-enemy offer that can open with it.
  else if (Shown(hud->achievementPanel.Get())) screen = "task reward";
  else if (Shown(hud->rewardedEnemyScreen.Get())) screen = "bonus enemy";
  // The win screen's offers and the welcome-back gift are screens of their own on the HUD.
  RewardedGunUc* gunOffer = Find(_gunOffer);
  RewardedLevelScreenUc* bonusLevelOffer = Find(_bonusLevelOffer);
  ReturnScreenUc* gift = Find(_welcomeGift);
  if (!screen.empty()) {
    // one of the level's own screens is up
  } else if (gunOffer && Shown(&gunOffer->Object())) {
    screen = "gun offer";
  } else if (bonusLevelOffer && Shown(&bonusLevelOffer->Object())) {
    screen = "bonus level offer";
  } else if (gift && gift->Offered() && Shown(gift->content.Get())) {
    screen = "welcome gift";
  }
  if (screen != _screen) {
    _screen = screen;
    _screenFrames = 0;
  }
  if (screen.empty()) return false;
  if (_screenFrames < _settings.lookFrames) return true;
  // The level's key was seen and is gone: collected.
  if (_keySeen && !_key) {
    _keySeen = false;
    _keyAwaitingChests = true;
  }

  // A tap on the first of `buttons` that can be pressed, counted in `count`.
  auto answer = [this](std::initializer_list<Button*> buttons, int& count) {
    for (Button* button : buttons)
      if (TapButton(button)) {
        ++count;
        return;
      }
  };
  const bool mayContinue =
      _settings.watchAds && (_settings.continuesPerLevel < 0 || _continues < _settings.continuesPerLevel);
  if (screen == "chests") {
    AnswerChests(*chests);
  } else if (screen == "win") {
    // The multiplied collect plays an advertisement; the plain one and "no thanks" pay once.
    if (win) {
      const bool adOffer = Label(win->collectText.Get()).starts_with("COLLECT X");
      // A key collected since the last plain collect is worth the chests screen, which only the
      // plain collect leads to (and which lets the next levels offer their keys again); and every
      // few wins the plain collect leads on to the gun or bonus-level offer.
      const bool plain = _keyAwaitingChests ||
                         (_settings.plainCollectEvery > 0 && (_counts.collects + 1) % _settings.plainCollectEvery == 0);
      if (adOffer && _settings.watchAds && !plain) {
        answer({win->collectButton.Get(), win->noThanksButton.Get()}, _counts.collects);
      } else {
        const int before = _counts.collects;
        answer({win->noThanksButton.Get(), adOffer ? nullptr : win->collectButton.Get()}, _counts.collects);
        if (_counts.collects != before) _keyAwaitingChests = false;
      }
    }
  } else if (screen == "lose") {
    if (auto* lose = hud->loseParent->GetComponent<LoseScreenUc>()) {
      const int before = _counts.continues;
      if (mayContinue) answer({lose->surviveButton.Get()}, _counts.continues);
      if (_counts.continues != before)
        ++_continues;
      else
        answer({lose->replayButton.Get()}, _counts.replays);
    }
  } else if (screen == "hostage") {
    if (auto* hostage = hud->hostagePanel->GetComponent<HostageScreenUc>()) {
      const int before = _counts.continues;
      if (mayContinue) answer({hostage->continueButton.Get()}, _counts.continues);
      if (_counts.continues != before)
        ++_continues;
      else
        answer({hostage->noThanksButton.Get(), hostage->replayButton.Get()}, _counts.replays);
    }
  } else if (screen == "gun offer" || screen == "bonus level offer") {
    // The advertisement when one is ready, else "no thanks" once it shows (after 2.5 s).
    Button* watch = screen == "gun offer" ? gunOffer->rewardedButton.Get() : bonusLevelOffer->rewardedButton.Get();
    Button* refuse = screen == "gun offer" ? gunOffer->noThanks.Get() : bonusLevelOffer->noThanks.Get();
    if (_settings.watchAds && AdsManager::Instance().IsRewardedAdReady())
      answer({watch}, _counts.offersTaken);
    else
      answer({refuse}, _counts.offersDeclined);
  } else if (screen == "welcome gift") {
    const bool watch = _settings.watchAds && AdsManager::Instance().IsRewardedAdReady();
    answer({watch ? gift->rewardedButton.Get() : gift->button.Get()}, _counts.giftsCollected);
  } else if (screen == "task reward") {
    // A finished task's reward: Collect at once, while the multiplier is high, when an
    // advertisement is there to watch; otherwise no thanks ("CONTINUE" without one) once it shows.
    auto button = [&](const char* name) -> Button* {
      Transform* t = hud->achievementPanel->GetTransform().Find(name);
      return t ? t->Object().GetComponent<Button>() : nullptr;
    };
    answer({_settings.watchAds ? button("Collect") : nullptr, button("NoThanks")}, _counts.taskPanelsAnswered);
  } else if (_settings.watchAds && hud->rewardedEnemyScreenUc && AdsManager::Instance().IsRewardedAdReady()) {
    // The bonus enemy: summon it for an advertisement, or let the offer lapse (also when the
    // task reward that opened with it has just taken the advertisement).
    TapButton(hud->rewardedEnemyScreenUc->summonButton.Get());
  }
  return true;
}

void AutoplayBot::AnswerChests(ChestsScreenUc& chests) {
  // Closed chests one by one; an open chest shows no lock and has nothing left to give.
  for (const Ref<Button>& ref : chests.buttons) {
    Button* button = ref.Get();
    const ChestButtonUc* chest = button ? button->GetComponent<ChestButtonUc>() : nullptr;
    if (!chest || !chest->closed || !chest->closed->Enabled()) continue;
    if (TapButton(button)) {
      ++_counts.chestTaps;
      return;
    }
  }
  // All three of the series open: more for an advertisement when one is there, else go on.
  if (_settings.watchAds && AdsManager::Instance().IsRewardedAdReady() && TapButton(chests.rewardedButton.Get())) {
    ++_counts.chestOffersTaken;
    return;
  }
  if (TapButton(chests.noThanks.Get())) ++_counts.chestOffersDeclined;
}

bool AutoplayBot::StartLevel() {
  // The level waits while the start button stands whole; it breaks when touched or shot. A gun
  // chosen before the level is in hand from the first frame, so that alone does not tell; and a
  // travelling shot has started play while it is still on its way to the button.
  StartButtonUc* start = Find(_startButton);
  if (!start || !start->GetComponent<Collider>()) return false;
  if (EcsStartup* ecs = Find(_ecs); ecs && ecs->GetGunSystem() && ecs->GetGunSystem()->GameStarted()) return false;
  EmitterUc* hud = Find(_hud);
  if (hud && _upgrades < _settings.upgradesPerLevel) {
    // Money upgrades first; the buttons that show the advertisement badge are left alone.
    for (auto& upgrade : hud->upgradeButtons) {
      Button* button = upgrade.button.Get();
      if (!button || !button->Interactable() || (upgrade.adsIcon && upgrade.adsIcon->Enabled())) continue;
      if (!TapButton(button)) continue;
      ++_upgrades;
      ++_counts.upgrades;
      return true;
    }
  }
  // The first level of a new day (the phone's clock says so) may bring the welcome-back gift,
  // which comes up only with an advertisement ready: with advertisements wanted, linger in the
  // shop a little while one loads.
  if (_shopSince < 0) _shopSince = _engine.GetTime().unscaledTime;
  if (_newDay && _settings.watchAds && !AdsManager::Instance().IsRewardedAdReady() &&
      _engine.GetTime().unscaledTime - _shopSince < _settings.adWaitSeconds)
    return true;
  if (ChooseGun()) return true;
  Camera* camera = Camera::Main();
  if (!camera) return false;
  Vec3 at = camera->WorldToScreenPoint(start->GetTransform().Position());
  if (at.z <= 0) return false;
  // A tap on the button: with the starter gun the touch itself starts the level; with another
  // gun in hand the lift fires it, and before play a tapped shot goes where the finger was, as
  // the reticle does not move yet. The tap waits for that gun to be ready.
  if (GunUc* gun = Find(_gun); gun && gun->animator && !gun->animator->IsInState(kGunReady)) return true;
  TapAt(Vec2(at));
  ++_counts.starts;
  Log::Info("autoplay: level started ({} so far)", _counts.starts);
  return true;
}

int AutoplayBot::BestGun(const GunContentUc& carousel, bool& borrow) const {
  // The best gun is the last one in shop order that can be had: the list is the order guns are
  // won in, each a step up on the one before, and a new gun's upgrades start from the first
  // level on every track alike. A tile without its padlock is owned; a locked one can be
  // borrowed only when the settings allow it and the gun is marked for trying.
  borrow = false;
  const ShootData* data = carousel.shootData;
  if (!data) return -1;
  int best = -1;
  const auto& tiles = carousel.Tiles();
  for (int i = 0; i < static_cast<int>(tiles.size()) && i < static_cast<int>(data->guns.size()); ++i) {
    const ShootData::GunStruct& gun = data->guns[static_cast<size_t>(i)];
    const GunBlockUc* tile = tiles[static_cast<size_t>(i)].Get();
    if (!tile || gun.hideGun) continue;
    const bool locked = tile->gunLock && tile->gunLock->Enabled();
    if (!locked) {
      best = i;
      borrow = false;
    } else if (_settings.tryGuns && gun.rewardedGun) {
      best = i;
      borrow = true;
    }
  }
  return best == data->defaultGun ? -1 : best;
}

bool AutoplayBot::ChooseGun() {
  // A carousel that does not answer (its offer never comes up) is left with the default gun.
  constexpr int kMostMoves = 20;
  GunContentUc* carousel = Find(_carousel);
  if (!carousel || !carousel->shop || !Shown(carousel->shop.Get()) || carousel->Tiles().empty()) return false;
  if (++_carouselMoves > kMostMoves) return false;
  bool borrow = false;
  const int best = BestGun(*carousel, borrow);
  if (best < 0) return false;  // the default gun is centred from the start
  if (carousel->NeedIndex() == best) {
    Button* press = borrow ? carousel->tryGunButton.Get() : carousel->selectGunButton.Get();
    if (!TapButton(press)) return true;  // the offer comes up once the row has settled
    ++_counts.gunsPicked;
    Log::Info("autoplay: {} gun {} in the carousel", borrow ? "tried" : "selected", best);
    return true;
  }
  // A drag of at most two tiles at a time from the middle of the strip: the row follows the
  // finger and snaps to the nearest tile when it lifts.
  auto* strip = carousel->dragArea ? carousel->dragArea->Object().GetComponent<RectTransform>() : nullptr;
  const Canvas* canvas = strip ? strip->GetCanvas() : nullptr;
  if (!strip || !canvas) return false;
  const int tiles = std::clamp(carousel->NeedIndex() - best, -2, 2);
  const Vec2 from = strip->ScreenRect().Center();
  const Vec2 to = from + Vec2(static_cast<float>(tiles * carousel->TemplateWidth()) * canvas->Scale(), 0);
  _finger.Drag(from, to, std::max(2, _settings.dragFrames * 2));
  ++_counts.carouselDrags;
  return true;
}

bool AutoplayBot::Shoot() {
  // Like a player, wait for the gun to come back from its shot or reload before aiming again:
  // a lift during the reload fires later, wherever the reticle has gone by then.
  GunUc* gun = Find(_gun);
  if (!gun || (gun->animator && !gun->animator->IsInState(kGunReady))) return false;
  bool head = false;
  // A fire ball loses the level when it arrives: it comes before any enemy.
  const Transform* target = _settings.shootFireBalls ? FindFireBall() : nullptr;
  const bool fireBall = target != nullptr;
  if (!target) target = FindTarget(head);
  // A bomb for a crowd, a barrel for a group walking past it.
  if (!fireBall && target && ThrowBomb()) return true;
  const Transform* barrel = fireBall || !target ? nullptr : FindBarrel();
  if (barrel) {
    target = barrel;
    head = false;
  }
  // The level's key, while no enemy is near enough to matter.
  const Transform* key = fireBall || barrel ? nullptr : FindKey(target);
  if (key) {
    target = key;
    head = false;
  }
  // The task's box, and a chain over the enemies, also only while no enemy is a threat.
  const Transform* box = fireBall || key || barrel ? nullptr : FindTaskBox(target);
  const Transform* chain = fireBall || key || barrel || box ? nullptr : FindChain(target);
  const Transform* stones = fireBall || key || barrel || box || chain ? nullptr : FindStones(target);
  if (box || chain || stones) {
    target = box ? box : chain ? chain : stones;
    head = false;
  }
  if (!target) {
    ReportIdle();
    return false;
  }
  _idleSince = -1;
  // The gun in hand, not the saved choice: a lent gun's choice is cleared once it is equipped.
  EcsStartup* ecs = Find(_ecs);
  const GunSystem* guns = ecs ? ecs->GetGunSystem() : nullptr;
  const bool queueGun = guns && guns->QueueShoot();
  Fire(*target, queueGun, !queueGun && guns && guns->PhysicShoot());
  ++_counts.aimedShots;
  _counts.headAims += head;
  _counts.fireBallAims += fireBall;
  _counts.keyAims += key != nullptr;
  _counts.barrelAims += barrel != nullptr;
  _counts.boxAims += box != nullptr;
  _counts.chainAims += chain != nullptr;
  _counts.stoneAims += stones != nullptr;
  return true;
}

bool AutoplayBot::NoThreat(const Transform* nearestEnemy) const {
  Camera* camera = Camera::Main();
  if (!camera) return false;
  const Vec3 eye = camera->GetTransform().Position();
  if (nearestEnemy && glm::distance(nearestEnemy->Position(), eye) < kKeyThreatDistance) return false;
  for (const Ref<EnemyUc>& ref : _enemies) {
    const EnemyUc* enemy = ref.Get();
    if (!enemy || !enemy->Object().ActiveInHierarchy() || enemy->GetDead()) continue;
    const Transform& center = enemy->center ? *enemy->center : enemy->GetTransform();
    if (glm::distance(center.Position(), eye) < kKeyThreatDistance) return false;
  }
  return true;
}

bool AutoplayBot::OnScreen(const Vec3& at, float reach) const {
  Camera* camera = Camera::Main();
  if (!camera || glm::distance(at, camera->GetTransform().Position()) >= reach) return false;
  const Vec3 p = camera->WorldToScreenPoint(at);
  const Vec2 screen = Input::Of(_engine).ScreenSize();
  return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y;
}

const Transform* AutoplayBot::FindTaskBox(const Transform* nearestEnemy) {
  // The task as the player reads it on the HUD; no label, no task.
  EmitterUc* hud = Find(_hud);
  if (!hud || !hud->canvas) return nullptr;
  Transform* label = hud->canvas->GetTransform().Find(kTaskLabel);
  if (!label || !label->Object().ActiveInHierarchy()) return nullptr;
  const Text* text = label->Object().GetComponent<Text>();
  if (!text) text = label->Object().GetComponentInChildren<Text>();
  const std::string& task = Label(text);
  using Colour = AchievementEvents::BoxColorType;
  static constexpr std::pair<const char*, Colour> kTasks[] = {{"Shoot the purple box", Colour::Purple},
                                                               {"Shoot the blue box", Colour::Blue},
                                                               {"Shoot the green box", Colour::Green},
                                                               {"Shoot the red box", Colour::Red}};
  Colour wanted = Colour::None;
  for (const auto& [words, colour] : kTasks)
    if (task == words) wanted = colour;
  if (wanted == Colour::None || !NoThreat(nearestEnemy)) return nullptr;
  GatherProps();
  for (const Ref<BoxUc>& ref : _boxes) {
    BoxUc* box = ref.Get();
    if (!box || box->Broken() || box->boxColorType != wanted || !box->Object().ActiveInHierarchy()) continue;
    const Transform* centre = box->GetTransform().Find("Centre");
    const Transform& aim = centre ? *centre : box->GetTransform();
    if (!OnScreen(aim.Position(), std::min(_settings.reach, GunSystem::AimDistance))) continue;
    // In plain sight: a ray toward it meets the box itself first.
    for (Transform* t = FirstSeen(aim.Position(), 0.5f); t; t = t->Parent())
      if (&t->Object() == &box->Object()) return &aim;
  }
  return nullptr;
}

const Transform* AutoplayBot::FindChain(const Transform* nearestEnemy) {
  if (!NoThreat(nearestEnemy)) return nullptr;
  GatherProps();
  for (const Ref<ChainUc>& ref : _chains) {
    ChainUc* chain = ref.Get();
    if (!chain || chain->Cut() || !chain->Object().ActiveInHierarchy()) continue;
    const Transform* load = chain->GetTransform().Find("Load");
    const Transform* centre = chain->GetTransform().Find("Centre");
    if (!load || !centre) continue;
    // A shot cuts a chain only from nearer than its reach.
    if (!OnScreen(centre->Position(), std::min(ShotResolution::ChainReach, GunSystem::AimDistance))) continue;
    bool enemyUnder = false;
    for (const Ref<EnemyUc>& e : _enemies) {
      const EnemyUc* enemy = e.Get();
      if (!enemy || !enemy->Object().ActiveInHierarchy() || enemy->GetDead()) continue;
      const Vec3 d = enemy->GetTransform().Position() - load->Position();
      enemyUnder |= d.y < 0 && glm::length(Vec2(d.x, d.z)) < kUnderLoad;
    }
    if (!enemyUnder) continue;
    for (Transform* t = FirstSeen(centre->Position(), 0.2f); t; t = t->Parent())
      if (&t->Object() == &chain->Object()) return centre;
  }
  return nullptr;
}

const Transform* AutoplayBot::FindStones(const Transform* nearestEnemy) {
  if (!NoThreat(nearestEnemy)) return nullptr;
  GatherProps();
  for (const Ref<StonesUc>& ref : _stones) {
    StonesUc* pile = ref.Get();  // a shot pile is gone at once
    if (!pile || !pile->Object().ActiveInHierarchy()) continue;
    for (const Ref<MeshRenderer>& stone : pile->stoneMeshes) {
      if (!stone) continue;
      const Vec3 at = stone->GetTransform().Position();
      if (!OnScreen(at, std::min(_settings.reach, GunSystem::AimDistance))) continue;
      for (Transform* t = FirstSeen(at, 0.2f); t; t = t->Parent())
        if (&t->Object() == &pile->Object()) return &stone->GetTransform();
    }
  }
  return nullptr;
}

void AutoplayBot::GatherProps() {
  if (_propsGathered) return;
  _propsGathered = true;
  for (BoxUc* box : _engine.FindObjectsOfType<BoxUc>()) _boxes.push_back(MakeRef(box));
  for (ChainUc* chain : _engine.FindObjectsOfType<ChainUc>()) _chains.push_back(MakeRef(chain));
  for (StonesUc* pile : _engine.FindObjectsOfType<StonesUc>()) _stones.push_back(MakeRef(pile));
}

const Transform* AutoplayBot::FindKey(const Transform* nearestEnemy) {
  if (!NoThreat(nearestEnemy)) return nullptr;
  Camera* camera = Camera::Main();
  if (!camera) return nullptr;
  const Vec3 eye = camera->GetTransform().Position();
  KeyUc* key = Find(_key);
  if (!key || !key->Object().ActiveInHierarchy()) return nullptr;
  _keySeen = true;
  const Vec3 at = key->GetTransform().Position();
  if (glm::distance(at, eye) >= std::min(_settings.reach, GunSystem::AimDistance)) return nullptr;
  const Vec3 p = camera->WorldToScreenPoint(at);
  const Vec2 screen = Input::Of(_engine).ScreenSize();
  if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y) return nullptr;
  // In plain sight: a ray toward it meets the key itself first.
  for (Transform* t = FirstSeen(at, 0.5f); t; t = t->Parent())
    if (t->Object().CompareTag("Key")) return &key->GetTransform();
  return nullptr;
}

std::optional<Vec2> AutoplayBot::AimPoint(const Transform& target) const {
  Camera* camera = Camera::Main();
  if (!camera) return std::nullopt;
  Vec3 p = camera->WorldToScreenPoint(target.Position());
  if (p.z <= 0) return std::nullopt;
  return Vec2(p) + _settings.aimOffset;
}

void AutoplayBot::Fire(const Transform& target, bool queueGun, bool travelling) {
  std::optional<Vec2> reticle = ReticleOnScreen();
  std::optional<Vec2> at = AimPoint(target);
  if (!at) return;
  if (!reticle) return TapAt(*at);
  // The finger goes down where the reticle is (or beside it, when a button lies there) and
  // moves by the distance from the reticle to the target, following the target as it moves.
  Vec2 press = *reticle;
  CanvasLayout layout;
  layout.Build(_engine, Input::Of(_engine).ScreenSize());
  const int zone = PointerRouter::FindTouchZone(layout);
  for (Vec2 nudge : {Vec2(0), Vec2(0, -200), Vec2(0, 200), Vec2(-200, 0), Vec2(200, 0)}) {
    if (PointerRouter::HitTest(layout, *reticle + nudge, zone) < 0) {
      press = *reticle + nudge;
      break;
    }
  }
  if (queueGun) {
    // Held fire shoots all along the way from the reticle to the target. When a hostage stands
    // on that way, a tap moves the reticle instead (its few shots go where the reticle already
    // is); when one stands there too, the bot waits.
    constexpr int kSteps = 8;
    for (int i = 0; i <= kSteps; ++i) {
      if (!ShotHitsHostage(*reticle + (*at - *reticle) * (static_cast<float>(i) / kSteps))) continue;
      if (!ShotHitsHostage(*reticle)) TapAt(*at);
      return;
    }
  }
  Aim aim;
  aim.target = const_cast<Transform&>(target).Object().GetTransformRef();
  aim.press = aim.last = press;
  aim.reticle = *reticle;
  aim.queueGun = queueGun;
  aim.travelling = travelling;
  aim.enemy = MakeRef(target.Object().GetComponentInParent<EnemyUc>());
  aim.key = target.Object().GetComponent<KeyUc>() != nullptr;
  aim.barrel = target.Object().GetComponent<BarrelUc>() != nullptr;
  // Props are aimed at a marker child of theirs.
  if (Transform* parent = target.Parent()) {
    aim.box = MakeRef(parent->Object().GetComponent<BoxUc>());
    aim.chain = MakeRef(parent->Object().GetComponent<ChainUc>());
    aim.stones = MakeRef(parent->Object().GetComponentInParent<StonesUc>());
    aim.prop = aim.box || aim.chain || aim.stones;
  }
  // The reticle follows the finger only while it is down, so the lift comes a frame after the
  // last move; a queue gun fires all the while it is held.
  aim.frames = std::max(1, _settings.dragFrames) + (queueGun ? std::max(1, _settings.holdFrames) : 1);
  _aim = aim;
}

void AutoplayBot::PlayAim(Input& input) {
  Aim& aim = *_aim;
  const int dragFrames = std::max(1, _settings.dragFrames);
  // Held fire stops when its enemy is dead (the rest would go into the body on the ground) and
  // before a shot would go into a hostage that has stepped in front.
  bool stop = aim.queueGun && aim.frame > dragFrames && Done(aim);
  if (aim.frame == 0) {
    input.Apply({PointerEvent::Kind::Down, aim.press});
  } else if (aim.frame < aim.frames && !stop) {
    // A target that is gone leaves the finger where it is until the lift.
    Vec2 next = aim.last;
    if (const Transform* target = aim.target.Get()) {
      if (std::optional<Vec2> at = AimPoint(*target)) {
        float share = std::min(1.0f, static_cast<float>(aim.frame) / dragFrames);
        next = aim.press + (*at - aim.reticle) * share;
      }
    }
    // The reticle goes where the finger takes it, and a held gun fires there this frame.
    stop = aim.queueGun && ShotHitsHostage(aim.reticle + (next - aim.press));
    if (!stop) {
      aim.last = next;
      input.Apply({PointerEvent::Kind::Move, aim.last});
    }
  }
  if (aim.frame != 0 && (aim.frame >= aim.frames || stop)) {
    input.Apply({PointerEvent::Kind::Up, aim.last});
    if (aim.travelling) NoteShotInFlight(aim);
    _aim.reset();
    _waitFrames = _settings.reactionFrames;
    return;
  }
  ++aim.frame;
}

bool AutoplayBot::ShotHitsHostage(Vec2 screen) {
  Camera* camera = Camera::Main();
  EcsStartup* ecs = Find(_ecs);
  if (!camera || !ecs) return false;
  // The gun's own ray: what it meets first within its reach, on the layers it hits.
  const Ray ray = camera->ScreenPointToRay(screen);
  auto hit = Physics::Raycast(ray.origin, ray.direction, GunSystem::AimDistance, ecs->GetShootData().shootMask.bits);
  for (Transform* t = hit ? &hit->object->GetTransform() : nullptr; t; t = t->Parent())
    if (t->Object().CompareTag("Hostage")) return true;
  return false;
}

bool AutoplayBot::Done(const Aim& aim) {
  if (aim.key || aim.barrel) return !aim.target;  // held on until it is collected or blows up
  if (aim.prop) {                    // held on a box, chain or stone pile until it breaks
    if (!aim.target) return true;
    if (const BoxUc* box = aim.box.Get()) return box->Broken();
    if (const ChainUc* chain = aim.chain.Get()) return chain->Cut();
    return !aim.stones;  // a shot pile is gone at once
  }
  const EnemyUc* enemy = aim.enemy.Get();
  return !aim.target || !enemy || enemy->GetDead();
}

void AutoplayBot::NoteShotInFlight(const Aim& aim) {
  // The lift fires (the bot waits for the gun to be ready before it aims); the hit lands after
  // the bullet's flight from the gun to the part, plus the frame the delayed call waits.
  const GunUc* gun = Find(_gun);
  const Transform* target = aim.target.Get();
  if (!gun || !target || !aim.enemy) return;
  const float now = _engine.GetTime().unscaledTime;
  std::erase_if(_inFlight, [now](const InFlight& shot) { return shot.lands <= now; });
  const float flight = glm::distance(gun->GetTransform().Position(), target->Position()) / GunSystem::BulletTravelSpeed;
  _inFlight.push_back({aim.enemy, now + flight + kLandingMargin});
}

bool AutoplayBot::ShotInFlight(const EnemyUc& enemy) const {
  const float now = _engine.GetTime().unscaledTime;
  for (const InFlight& shot : _inFlight)
    if (shot.enemy.Get() == &enemy && shot.lands > now) return true;
  return false;
}

void AutoplayBot::TapAt(Vec2 screen) {
  _finger.Press(screen);
  _finger.Wait(std::max(1, _settings.touchFrames));
  _finger.Release(screen);
}

bool AutoplayBot::TapButton(Button* button) {
  if (!button || !button->IsActiveAndEnabled() || !button->Interactable()) return false;
  CanvasLayout layout;
  layout.Build(_engine, Input::Of(_engine).ScreenSize());
  const auto& elements = layout.Elements();
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].button != button) continue;
    Vec2 at = CanvasLayout::ScreenBounds(elements[i]).Center();
    // Only what a finger can reach: nothing drawn over the button where it would press.
    if (PointerRouter::HitTest(layout, at, PointerRouter::FindTouchZone(layout)) != static_cast<int>(i)) return false;
    TapAt(at);
    return true;
  }
  return false;
}

void AutoplayBot::LendGun() {
  // Gun 0 cannot be lent ("RewardedGun" 0 is no choice): clearing the choice leaves the saved gun.
  // The choice is renewed as soon as a spawn has cleared it, so it is there for the next level.
  if (_settings.gun < 0) return;
  if (GamePrefs().GetInt(GunManager::RewardedGunKey, 0) != _settings.gun) GunManager::SetRewardedGun(_settings.gun);
}

void AutoplayBot::ReportIdle() {
  // A gun in hand and nothing to shoot for half a minute: say what the enemies are doing, once,
  // so a stuck run can be read from its log.
  const float now = _engine.GetTime().unscaledTime;
  if (_idleSince < 0) _idleSince = now;
  if (_idleReported || now - _idleSince < kIdleReportSeconds) return;
  _idleReported = true;
  Camera* camera = Camera::Main();
  Log::Warning("autoplay: nothing to shoot at for {} s", kIdleReportSeconds);
  for (const Ref<EnemyUc>& ref : _enemies) {
    EnemyUc* enemy = ref.Get();
    if (!enemy || !enemy->Object().ActiveInHierarchy()) continue;
    const Vec3 at = (enemy->center ? *enemy->center : enemy->GetTransform()).Position();
    const Vec3 screen = camera ? camera->WorldToScreenPoint(at) : Vec3(0);
    const AnimController* animator = enemy->GetAnimator();
    Log::Warning("autoplay:   '{}' at ({:.1f}, {:.1f}, {:.1f}), {:.1f} from the camera, on screen at ({:.0f}, {:.0f}, "
                 "depth {:.1f}), state '{}'{}{}",
                 enemy->Object().Name(), at.x, at.y, at.z, camera ? glm::distance(at, camera->GetTransform().Position()) : 0.0f,
                 screen.x, screen.y, screen.z, animator ? animator->CurrentStateName() : std::string("none"),
                 enemy->GetDead() ? ", dead" : "", enemy->GetFreeze() ? ", frozen" : "");
  }
}

template <typename T>
T* AutoplayBot::Find(Ref<T>& kept) {
  if (!kept) kept = MakeRef(_engine.FindObjectOfType<T>());
  return kept.Get();
}

std::optional<Vec2> AutoplayBot::ReticleOnScreen() {
  EmitterUc* hud = Find(_hud);
  if (!hud || !hud->canvas) return std::nullopt;
  Transform* reticle = hud->canvas->GetTransform().Find(_settings.reticle);
  auto* rect = reticle ? reticle->Object().GetComponent<RectTransform>() : nullptr;
  if (!rect) return std::nullopt;
  return rect->ScreenRect().Center();
}

const Transform* AutoplayBot::FindTarget(bool& head) {
  Camera* camera = Camera::Main();
  if (!camera) return nullptr;
  const Vec3 eye = camera->GetTransform().Position();
  const Vec2 screen = Input::Of(_engine).ScreenSize();
  auto onScreen = [&](const Vec3& world) {
    Vec3 p = camera->WorldToScreenPoint(world);
    return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y;
  };
  // The level keeps its enemies waiting out of sight; a look around now and then finds any new.
  const int frame = _engine.GetTime().frameCount;
  if (_enemiesSeenFrame < 0 || frame - _enemiesSeenFrame >= 60) {
    _enemiesSeenFrame = frame;
    _enemies.clear();
    for (EnemyUc* enemy : _engine.FindObjectsOfType<EnemyUc>(true)) _enemies.push_back(MakeRef(enemy));
  }
  std::vector<std::pair<float, EnemyUc*>> inReach;
  for (const Ref<EnemyUc>& ref : _enemies) {
    EnemyUc* enemy = ref.Get();
    if (!enemy || !enemy->Object().ActiveInHierarchy() || enemy->GetDead() || enemy->GetFreeze()) continue;
    if (enemy->GetComponentInChildren<BallUc>()) continue;  // a fire ball: FindFireBall's
    if (_settings.waitForLanding && InTheAir(*enemy)) continue;
    // A travelling shot on its way may be the one that kills: wait to see what it does.
    if (ShotInFlight(*enemy)) continue;
    if (HoldFire(*enemy)) continue;
    const Transform& center = enemy->center ? *enemy->center : enemy->GetTransform();
    const float distance = glm::distance(center.Position(), eye);
    if (distance < _settings.reach && onScreen(center.Position())) inReach.emplace_back(distance, enemy);
  }
  std::sort(inReach.begin(), inReach.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  head = false;
  // The nearest enemy first: its head when nothing stands in front of it, else its body unless a
  // hostage does; an enemy behind a hostage waits for a clear shot.
  for (const auto& [distance, enemy] : inReach) {
    if (_settings.preferHeads) {
      for (BodyColliderUc* part : enemy->Object().GetComponentsInChildren<BodyColliderUc>()) {
        if (part->GetAnimationType() != BodyColliderUc::AnimationType::HeadKick || part->Removed()) continue;
        const Vec3 at = part->GetTransform().Position();
        if (onScreen(at) && InPlainSight(at, *enemy)) {
          head = true;
          return &part->GetTransform();
        }
      }
    }
    const Transform& center = enemy->center ? *enemy->center : enemy->GetTransform();
    if (!HostageInTheWay(center.Position())) return &center;
  }
  return nullptr;
}

const Transform* AutoplayBot::FindFireBall() const {
  Camera* camera = Camera::Main();
  if (!camera) return nullptr;
  const Vec3 eye = camera->GetTransform().Position();
  const Vec2 screen = Input::Of(_engine).ScreenSize();
  const Transform* nearest = nullptr;
  float best = _settings.reach;
  for (BallUc* ball : _engine.FindObjectsOfType<BallUc>()) {
    const EnemyUc* owner = ball->GetEnemy();
    if (!ball->target || (owner && (owner->GetDead() || owner->GetFreeze()))) continue;
    const Vec3 at = ball->GetTransform().Position();
    const Vec3 p = camera->WorldToScreenPoint(at);
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y) continue;
    if (const float distance = glm::distance(at, eye); distance < best) {
      best = distance;
      nearest = &ball->GetTransform();
    }
  }
  return nearest;
}

bool AutoplayBot::InTheAir(const EnemyUc& enemy) {
  // Thrown up by a hit: every further hit throws it higher and further, so the bot waits for it
  // to come down.
  const Rigidbody* body = enemy.GetComponent<Rigidbody>();
  return body && !body->IsKinematic() && std::abs(body->Velocity().y) > kAirborneSpeed;
}

Transform* AutoplayBot::FirstSeen(const Vec3& point, float beyond) {
  Camera* camera = Camera::Main();
  if (!camera) return nullptr;
  const Vec3 eye = camera->GetTransform().Position();
  const Vec3 toPoint = point - eye;
  const float length = glm::length(toPoint);
  if (length <= 0) return nullptr;
  auto hit = Physics::Raycast(eye, toPoint / length, length + beyond);
  return hit ? &hit->object->GetTransform() : nullptr;
}

bool AutoplayBot::HostageInTheWay(const Vec3& point) const {
  for (Transform* t = FirstSeen(point, 0); t; t = t->Parent())
    if (t->Object().CompareTag("Hostage")) return true;
  return false;
}

bool AutoplayBot::InPlainSight(const Vec3& point, const EnemyUc& enemy) const {
  // A little past the point, so the part itself is what the ray meets.
  for (Transform* t = FirstSeen(point, 0.5f); t; t = t->Parent())
    if (t == &enemy.GetTransform()) return true;
  return false;
}

// ---- spectres and kegs --------------------------------------------------------------------

bool AutoplayBot::HoldFire(const EnemyUc& enemy) {
  // A faint spectre lets every shot through: aim at something else until it turns solid.
  if (const GhostUc* ghost = enemy.GetComponent<GhostUc>(); ghost && ghost->Faint()) {
    ++_counts.faintWaits;
    return true;
  }
  // A keg goes off where it dies. Like a barrel, it is left alone while its blast would reach a
  // hostage, until it walks clear; one about to reach the player is shot all the same (the
  // blast spares hostages, the player is the one in danger then).
  if (const KegBlastUc* keg = enemy.GetComponent<KegBlastUc>()) {
    const Vec3 at = keg->BlastCenter();
    bool hostage = false;
    for (Collider* c : Physics::OverlapSphere(at, keg->radius, Layers::All, 150))
      for (Transform* t = &c->GetTransform(); t && !hostage; t = t->Parent()) hostage = t->Object().CompareTag("Hostage");
    Vec3 toPlayer = enemy.player ? enemy.player->GetTransform().Position() - at : Vec3(0);
    toPlayer.y = 0;
    if (hostage && (!enemy.player || glm::length(toPlayer) > kKegCloseDistance)) {
      ++_counts.kegHolds;
      return true;
    }
  }
  return false;
}

// ---- barrels and bombs --------------------------------------------------------------------

bool AutoplayBot::AnswerBombPanel() {
  EmitterUc* hud = Find(_hud);
  if (!hud || !Shown(hud->bombPanel.Get())) return false;
  auto* panel = hud->Object().GetComponent<Bomb::BombController>();
  if (!panel) return false;
  if (_screen != "bomb panel") {
    _screen = "bomb panel";
    _screenFrames = 0;
  }
  if (_screenFrames < _settings.lookFrames) return true;
  // Collect while the advertisement's button shows; else the refusal once it shows.
  Button* collect = panel->collectButton.Get();
  Button* refuse = panel->noThanksButton.Get();
  if ((_settings.watchAds && TapButton(collect)) || TapButton(refuse)) ++_counts.bombPanelsAnswered;
  return true;
}

const Transform* AutoplayBot::FindBarrel() const {
  Camera* camera = Camera::Main();
  if (!camera) return nullptr;
  const Vec3 eye = camera->GetTransform().Position();
  const Vec2 screen = Input::Of(_engine).ScreenSize();
  const Transform* best = nullptr;
  float nearest = std::min(_settings.reach, GunSystem::AimDistance);
  for (BarrelUc* barrel : _engine.FindObjectsOfType<BarrelUc>()) {
    const Vec3 at = barrel->GetTransform().Position() + math::Up * 0.45f;  // the drum's middle
    const float distance = glm::distance(at, eye);
    if (distance >= nearest) continue;
    const Vec3 p = camera->WorldToScreenPoint(at);
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y) continue;
    // What the blast would reach: an enemy's part makes it worth it, a hostage's forbids it.
    bool enemy = false, hostage = false;
    for (Collider* c : Physics::OverlapSphere(barrel->GetTransform().Position(), barrel->radius, Layers::All, 150)) {
      for (Transform* t = &c->Object().GetTransform(); t; t = t->Parent())
        if (t->Object().CompareTag("Hostage")) hostage = true;
      const EnemyUc* owner = c->Object().GetComponentInParent<EnemyUc>();
      if (owner && !owner->GetDead() && c->Object().GetComponent<BodyColliderUc>()) enemy = true;
    }
    if (!enemy || hostage) continue;
    // In plain sight: a ray toward it meets the barrel itself first.
    bool seen = false;
    for (Transform* t = FirstSeen(at, 0.5f); t && !seen; t = t->Parent()) seen = t == &barrel->GetTransform();
    if (!seen) continue;
    nearest = distance;
    best = &barrel->GetTransform();
  }
  return best;
}

bool AutoplayBot::ThrowBomb() {
  EmitterUc* hud = Find(_hud);
  Camera* camera = Camera::Main();
  if (!hud || !camera || !hud->bombButton) return false;
  // The count the HUD shows, as a player reads it; one bomb at a time.
  const std::string& shown = Label(hud->bombText.Get());
  if (shown.empty() || shown == "0" || !_engine.FindObjectsOfType<BombExplosionUc>().empty()) return false;
  Vec3 ahead = camera->GetTransform().Forward();
  ahead.y = 0;
  if (glm::length(ahead) <= 0) return false;
  const Vec3 eye = camera->GetTransform().Position();
  const Vec3 lands = Vec3(eye.x, eye.y - 1.6f, eye.z) + glm::normalize(ahead) * kBombLandsAhead;
  int crowd = 0;
  bool bossNear = false;
  for (const Ref<EnemyUc>& ref : _enemies) {
    const EnemyUc* enemy = ref.Get();
    if (!enemy || !enemy->Object().ActiveInHierarchy() || enemy->GetDead()) continue;
    if (enemy->GetComponentInChildren<BallUc>()) continue;  // a daemon's fire ball is no enemy of the crowd
    const Transform& center = enemy->center ? *enemy->center : enemy->GetTransform();
    if (glm::distance(center.Position(), lands) >= BombExplosionUc::Radius) continue;
    ++crowd;
    const Vec3 apart = center.Position() - eye;
    if (enemy->GetComponent<DaemonUc>() && glm::length(Vec3(apart.x, 0, apart.z)) < kBombBossNear) bossNear = true;
  }
  if (crowd < kBombCrowd && !bossNear) return false;
  for (Collider* c : Physics::OverlapSphere(lands, BombExplosionUc::Radius, Layers::All, 150))
    for (Transform* t = &c->Object().GetTransform(); t; t = t->Parent())
      if (t->Object().CompareTag("Hostage")) return false;
  if (!TapButton(hud->bombButton.Get())) return false;
  ++_counts.bombThrows;
  if (crowd < kBombCrowd) ++_counts.bossBombs;
  return true;
}

}  // namespace shardshot
