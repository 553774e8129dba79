/*
 * Runs the shooting tasks of a level and the reward panel that pays for them. A start event leads
 * to Initialize, which picks a task and its target; hit events pass through Count to RefreshUI,
 * which marks the task completed. A reward event leads, after a delay, to ShowReward: a completed
 * task opens the panel and pauses the game, while an unfinished one runs on unless an authored
 * task replaces it. The panel's buttons pay money, close it and lead back to Initialize. Once the
 * level's end sets _stopped, ShowReward opens nothing.
 */
#include "game/achievements/AchievementController.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/base/GEventPool.h"
#include "game/base/GInvoke.h"
#include "game/base/GamePrefs.h"
#include "game/base/StoredKeys.h"
#include "game/economy/MoneyManager.h"
#include "game/level/PauseControllerUc.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PlayStats.h"

namespace shardshot::Achievement {

namespace {

using Type = AchievementData::AchievementType;

// The tasks a level draws when nothing is authored for the coming fight; barrels and boxes need
// a prop placed for them, so only authored tasks ask for those.
constexpr Type kDrawnTypes[] = {Type::PerfectShot,  Type::Headshot,    Type::ShootTheHead,
                                Type::ShootTheHand, Type::ShootTheLeg, Type::ShootTheChest};

bool IsBodyPart(Type type) {
  return type == Type::ShootTheHead || type == Type::ShootTheHand || type == Type::ShootTheLeg ||
         type == Type::ShootTheChest;
}

const char* PartName(AchievementEvents::ShootBodyPartType part) {
  switch (part) {
    case AchievementEvents::ShootBodyPartType::Head: return "Head";
    case AchievementEvents::ShootBodyPartType::Hand: return "Hand";
    case AchievementEvents::ShootBodyPartType::Leg: return "Leg";
    case AchievementEvents::ShootBodyPartType::Chest: return "Chest";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

template <typename T>
void SetObjectShown(const Ref<T>& component, bool shown) {
  if (component) component->Object().SetActive(shown);
}

}  // namespace

void AchievementController::Describe(Fields& f) {
  f("text", text);
  f("rewardPanel", rewardPanel);
  f("rewardTaskText", rewardTaskText);
  f("collectButton", collectButton);
  f("noThanksButton", noThanksButton);
  f("noThanksText", noThanksText);
  f("collectText", collectText);
}

void AchievementController::Awake() {
  // Kept because ShowReward overwrites the label with "CONTINUE" when no rewarded ad is ready, and
  // needs the original wording back when one is.
  if (noThanksText) _noThanksCaption = noThanksText->GetText();
  using namespace AchievementEvents;
  GEventPool::AddListener<StartAchievementEvent>(*this, [this](const auto& e) { StartAchievement(e); });
  GEventPool::AddListener<StopAchievementEvent>(*this, [this](const auto& e) { StopAchievement(e); });
  GEventPool::AddListener<PerfectShotEvent>(*this, [this](const auto& e) { PerfectShot(e); });
  GEventPool::AddListener<HeadshotEvent>(*this, [this](const auto& e) { Headshot(e); });
  GEventPool::AddListener<BarrelDamageEvent>(*this, [this](const auto& e) { BarrelDamage(e); });
  GEventPool::AddListener<ShootTheBodyPartEvent>(*this, [this](const auto& e) { ShootTheBodyPart(e); });
  GEventPool::AddListener<HitToBoxEvent>(*this, [this](const auto& e) { HitToBox(e); });
  // Leaving a fight: the reward of a finished task, or the task authored for the coming fight.
  GEventPool::AddListener<ShowRewardEvent>(*this, [this](const ShowRewardEvent& e) {
    _customAchievementType = e.AchievementType;
    // The delayed call reads the field when it fires, not the event's value, so if Initialize has
    // used up the authored type by then, the running task is kept.
    GInvoke::Delay(*this, [this] { ShowReward(_customAchievementType != Type::None); }, OfferDelay);
  });
}

void AchievementController::Initialize() {
  // Sent ahead of the early returns, so the pause of a reward panel ends even when no new task is
  // drawn.
  GEventPool::SendMessage(PauseControllerUc::GlobalContinueEvent{});
  if (AnalyticsManager::Instance().GetAchievementsState() == AchievementsState::No) return;
  if (GamePrefs().GetInt(StoredKeys::HideShop) == 0) return;  // not before the first won level

  _eventCompleted = 0;
  Random& random = Engine::Current().GetRandom();
  if (_customAchievementType != Type::None) {
    // An authored type serves for one task; clearing it makes the next draw random unless another
    // reward event names one.
    _achievementType = _customAchievementType;
    _customAchievementType = Type::None;
  } else {
    _achievementType = kDrawnTypes[random.Range(0, static_cast<int>(std::size(kDrawnTypes)))];
  }
  _eventCount = random.Range(1, 3);
  // Must follow the draw of _eventCount, which GetText both prints and may change.
  _taskText = GetText(_achievementType);
  if (text) text->SetText(_taskText);

  _completed = false;
  if (!_animator && text) _animator = MakeRef(text->GetComponent<AnimController>());
  if (_animator) _animator->SetTrigger(ShowKey);
  _initialized = true;
  ++PlayStats::Current().tasksStarted;
  RefreshUI();
}

// Besides wording the task this settles its target, so it may run only once per draw: a second
// call would multiply a body-part count again. Queue shots multiply body-part targets by
// QUEUE_MULTIPLIER, while barrel and box tasks always need a single hit.
std::string AchievementController::GetText(AchievementType type) {
  if (IsBodyPart(type) && _isQueueShot) _eventCount *= QUEUE_MULTIPLIER;
  switch (type) {
    case Type::None: return "";
    case Type::BarrelDamage: _eventCount = 1; return "Shoot the barrel";
    case Type::PerfectShot: return fmt::format("Perfect shots: {0} times", _eventCount);
    case Type::Headshot: return fmt::format("Headshot: {0} times", _eventCount);
    case Type::ShootTheHead: return fmt::format("Shoot the head: {0} times", _eventCount);
    case Type::ShootTheHand: return fmt::format("Shoot the hand: {0} times", _eventCount);
    case Type::ShootTheLeg: return fmt::format("Shoot the leg: {0} times", _eventCount);
    case Type::ShootTheChest: return fmt::format("Shoot the chest: {0} times", _eventCount);
    case Type::HitToPurpleBox: _eventCount = 1; return "Shoot the purple box";
    case Type::HitToGreenBox: _eventCount = 1; return "Shoot the green box";
    case Type::HitToBlueBox: _eventCount = 1; return "Shoot the blue box";
    case Type::HitToRedBox: _eventCount = 1; return "Shoot the red box";
  }
  return "";
}

void AchievementController::StartAchievement(const AchievementEvents::StartAchievementEvent& e) {
  // Stored before Initialize, because GetText reads it while setting the target.
  _isQueueShot = e.QueueShot;
  Initialize();
}

void AchievementController::StopAchievement(const AchievementEvents::StopAchievementEvent&) {
  _stopped = true;
  if (!text) return;
  text->Object().SetActive(false);
  if (rewardPanel && rewardPanel->ActiveSelf()) {
    // A panel the level's end closes releases the pause it holds, or the next level would
    // start with time standing still.
    StopRoutine("CollectTimer");
    rewardPanel->SetActive(false);
    GEventPool::SendMessage(AchievementEvents::ContinueEvent{});
    GEventPool::SendMessage(PauseControllerUc::GlobalContinueEvent{});
  }
}

// Hits of another type leave the progress as it is. Hits after completion still add to it, which
// RefreshUI allows for.
void AchievementController::Count(AchievementType type) {
  if (!_initialized) return;  // nothing counts before the level's first task
  if (type == _achievementType) _eventCompleted += 1;
  RefreshUI();
}

void AchievementController::PerfectShot(const AchievementEvents::PerfectShotEvent&) { Count(Type::PerfectShot); }

void AchievementController::Headshot(const AchievementEvents::HeadshotEvent&) { Count(Type::Headshot); }

void AchievementController::BarrelDamage(const AchievementEvents::BarrelDamageEvent&) { Count(Type::BarrelDamage); }

void AchievementController::ShootTheBodyPart(const AchievementEvents::ShootTheBodyPartEvent& e) {
  // Checked here as well as in Count, so that hits before the first task are not logged either.
  if (!_initialized) return;
  Log::Info("Shoot {0}", PartName(e.ShootBodyPartType));
  using Part = AchievementEvents::ShootBodyPartType;
  switch (e.ShootBodyPartType) {
    case Part::Head: return Count(Type::ShootTheHead);
    case Part::Hand: return Count(Type::ShootTheHand);
    case Part::Leg: return Count(Type::ShootTheLeg);
    case Part::Chest: return Count(Type::ShootTheChest);
  }
}

void AchievementController::HitToBox(const AchievementEvents::HitToBoxEvent& e) {
  using Color = AchievementEvents::BoxColorType;
  switch (e.BoxColorType) {
    case Color::None: return;  // a plain box is no task's
    case Color::Purple: return Count(Type::HitToPurpleBox);
    case Color::Blue: return Count(Type::HitToBlueBox);
    case Color::Green: return Count(Type::HitToGreenBox);
    case Color::Red: return Count(Type::HitToRedBox);
  }
}

// With a target of 2 the first hit returns early and the second completes the task. Later hits
// pass the test again, so the completed statistic grows only while _completed is still false.
void AchievementController::RefreshUI() {
  if (!_initialized || _eventCompleted < static_cast<float>(_eventCount)) return;
  if (text) text->SetText("completed");
  if (!_completed) ++PlayStats::Current().tasksCompleted;
  _completed = true;
}

void AchievementController::ShowReward(bool newAchievement) {
  if (_stopped) return;  // the level is over: no offer opens over its end
  if (!_completed) {
    if (newAchievement) Initialize();
    return;  // otherwise the running task goes on
  }
  Log::Info("Task reward: {0}", _taskText);
  // The starting multiplier, which CollectTimer lowers while the panel is open and Paid reads when
  // the ad has been watched.
  _bombCount = FirstMultiplier;
  if (text) text->SetText("");
  if (rewardTaskText) rewardTaskText->SetText(_taskText);
  if (noThanksButton) {
    // The buttons are reused by each panel. Without clearing, old listeners would pile up and one
    // click would pay several times; this also drops the extra Initialize listener added below
    // when no ad is ready.
    noThanksButton->onClick.RemoveAllListeners();
    noThanksButton->onClick.AddListener(Life(), [this] { Decline(); });
  }
  if (collectButton) {
    collectButton->onClick.RemoveAllListeners();
    collectButton->onClick.AddListener(Life(), [this] { Collect(); });
  }
  if (rewardPanel) rewardPanel->SetActive(true);
  GEventPool::SendMessage(AchievementEvents::PauseEvent{});
  GEventPool::SendMessage(PauseControllerUc::GlobalPauseEvent{});

  // With a rewarded ad ready, the collect button counts down and the decline button appears only
  // after NoThanksDelay. Without one, declining is the sole choice and is offered at once as
  // "CONTINUE".
  if (AdsManager::Instance().IsRewardedAdReady()) {
    if (noThanksText) noThanksText->SetText(_noThanksCaption);
    StopRoutine("CollectTimer");
    StartRoutine("CollectTimer", CollectTimer());
    SetObjectShown(noThanksButton, false);
    GInvoke::Delay(*this, [this] { SetObjectShown(noThanksButton, true); }, NoThanksDelay);
  } else {
    // A countdown left running would go on changing the multiplier and caption of a button that is
    // now hidden.
    StopRoutine("CollectTimer");
    SetObjectShown(collectButton, false);
    if (noThanksText) noThanksText->SetText("CONTINUE");
    SetObjectShown(noThanksButton, true);
    // The decline starts a task through the interstitial's callback too: this one is drawn
    // first when an interstitial plays, and replaces it when none does.
    if (noThanksButton) noThanksButton->onClick.AddListener(Life(), [this] { Initialize(); });
  }
}

// Real time: the game stands still under the panel.
Routine AchievementController::CollectTimer() {
  SetObjectShown(collectButton, true);
  for (;;) {
    if (collectText) collectText->SetText(fmt::format("COLLECT X{0}", _bombCount));
    co_await Wait::RealSeconds(1.0f);
    // Tested after the wait, so the last multiplier also gets its full second. If the multipliers
    // ran from 5 to 3, the captions would be X5, X4 and X3, and the button would vanish after
    // three seconds.
    if (_bombCount <= LastMultiplier) break;
    --_bombCount;
  }
  SetObjectShown(collectButton, false);
}

void AchievementController::Decline() {
  // The callback may run after this controller is gone, so it holds the life token and checks it
  // before touching any member.
  AdsManager::Instance().ShowInterstitial([this, life = Life()] {
    if (!life.expired()) Initialize();
  });
  // Declining still pays the plain reward, without the multiplier, and doesn't wait for the
  // interstitial's callback.
  MoneyManager::AddMoney(REWARDED_MONEY);
  ++PlayStats::Current().taskRewardsDeclined;
  ClosePanel();
}

void AchievementController::Collect() {
  // Exactly one multiplier rides on the outcome: Paid applies it, Unpaid gives the plain amount.
  AdsManager::Instance().ShowRewardedAd(Life(), [this] { Paid(); }, [this] { Unpaid(); });
}

void AchievementController::Paid() {
  MoneyManager::AddMoney(_bombCount * REWARDED_MONEY);  // the multiplier in force now
  ++PlayStats::Current().taskRewardsPaid;
  ClosePanel();
  // Comes after ClosePanel, so the old panel is gone before the next task's text is shown.
  Initialize();
}

// An ad that brings no reward is treated like a refusal: the plain amount is paid and the
// statistic counts it as declined.
void AchievementController::Unpaid() {
  MoneyManager::AddMoney(REWARDED_MONEY);
  ++PlayStats::Current().taskRewardsDeclined;
  ClosePanel();
  Initialize();
}

// Answers only the PauseEvent from ShowReward. The GlobalPauseEvent sent with it is lifted by
// Initialize, so closing the panel this way has to be followed by that call.
void AchievementController::ClosePanel() {
  StopRoutine("CollectTimer");  // a closed panel counts nothing down
  if (rewardPanel) rewardPanel->SetActive(false);
  GEventPool::SendMessage(AchievementEvents::ContinueEvent{});
}

}  // namespace shardshot::Achievement
