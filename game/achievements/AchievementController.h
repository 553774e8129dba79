#pragma once
// The level's task on the HUD: one small goal at a time ("Shoot the head: 2 times", "Shoot the red
// box"), counted from the hits, banners, barrels and boxes reported on the event bus. A finished
// task is paid when the rig next leaves a fight: the game pauses under a reward panel whose
// advertisement multiplier counts down from X10 to X2 in real time, and declining pays the plain
// reward after an interstitial. Then the next task begins, the one authored for the coming fight
// or one drawn at random. Tasks run once the player has won a level and while the achievements
// switch is on.
#include <string>

#include "engine/anim/AnimController.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/level/AchievementData.h"
#include "game/level/GameEvents.h"

namespace shardshot {

class Button;
class Text;

namespace Achievement {

class AchievementController : public Component {
  SHARDSHOT_COMPONENT(AchievementController)
 public:
  using AchievementType = AchievementData::AchievementType;

  static constexpr int REWARDED_MONEY = 30;    // coins per unit of reward
  static constexpr int QUEUE_MULTIPLIER = 15;  // body-part tasks need this many times more hits with a queue gun
  static inline const int ShowKey = AnimController::StringToHash("Show");
  static constexpr float OfferDelay = 0.5f;     // real seconds from leaving a fight to the offer
  static constexpr float NoThanksDelay = 2.5f;  // real seconds before "no thanks" shows beside Collect
  static constexpr int FirstMultiplier = 10;    // the collect multiplier when the panel opens
  static constexpr int LastMultiplier = 2;      // it counts down one a real second to this

  Ref<Text> text;             // the task label
  Ref<SceneObject> rewardPanel;
  Ref<Text> rewardTaskText;   // the finished task's text on the panel
  Ref<Button> collectButton;  // watch an advertisement and collect the multiplied reward
  Ref<Button> noThanksButton; // decline, or continue when no advertisement is there
  Ref<Text> noThanksText;
  Ref<Text> collectText;      // "COLLECT X{0}"

  void Describe(Fields& f) override;
  /// Subscribes to the bus before any system can start the level's first task.
  void Awake() override;

  /// Starts a new task: the authored one waiting, else one drawn at random.
  void Initialize();

  void StartAchievement(const AchievementEvents::StartAchievementEvent& e);
  void StopAchievement(const AchievementEvents::StopAchievementEvent& e);
  void PerfectShot(const AchievementEvents::PerfectShotEvent& e);
  void Headshot(const AchievementEvents::HeadshotEvent& e);
  void BarrelDamage(const AchievementEvents::BarrelDamageEvent& e);
  void ShootTheBodyPart(const AchievementEvents::ShootTheBodyPartEvent& e);
  void HitToBox(const AchievementEvents::HitToBoxEvent& e);

  /// Offers the reward of a finished task; otherwise starts a new task when `newAchievement`.
  void ShowReward(bool newAchievement);
  /// Marks the task completed once its count is reached.
  void RefreshUI();
  /// The text of a task of `type`; body-part tasks multiply the target count for a queue gun, and
  /// barrel and box tasks need exactly one hit.
  std::string GetText(AchievementType type);

  /// The running task, what it needs and what it has counted.
  AchievementType CurrentType() const { return _achievementType; }
  int EventCount() const { return _eventCount; }
  float EventCompleted() const { return _eventCompleted; }
  bool IsInitialized() const { return _initialized; }
  bool IsCompleted() const { return _completed; }

 private:
  void Count(AchievementType type);
  void Decline();
  void Collect();
  void Paid();
  void Unpaid();
  void ClosePanel();
  Routine CollectTimer();

  AchievementType _achievementType = AchievementType::None;
  Ref<AnimController> _animator;
  int _eventCount = 0;
  float _eventCompleted = 0;
  bool _initialized = false;
  int _bombCount = FirstMultiplier;
  bool _isQueueShot = false;
  bool _completed = false;
  bool _stopped = false;  // the level has ended: no panel opens any more
  std::string _taskText;
  AchievementType _customAchievementType = AchievementType::None;
  std::string _noThanksCaption;  // the authored decline caption, put back after a "CONTINUE"
};

}  // namespace Achievement
}  // namespace shardshot
