#include "game/screens/SettingsPanelUc.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/base/GEventPool.h"
#include "game/base/GameVersion.h"
#include "game/base/GamePrefs.h"
#include "game/base/StoredKeys.h"
#include "game/level/GameEvents.h"
#include "game/level/PauseControllerUc.h"
#include "game/services/AppRaterManager.h"
#include "game/services/PlayStats.h"
#include "game/services/SettingsSwitches.h"
#include "game/services/SoundManager.h"
#include "game/screens/EmitterUc.h"

namespace shardshot {

namespace {

bool Shown(const Ref<SceneObject>& object) { return object && object->ActiveInHierarchy(); }

void SetShown(const Ref<Button>& button, bool shown) {
  if (Button* b = button.Get())
    if (b->Object().ActiveSelf() != shown) b->Object().SetActive(shown);
}

void SetLabel(const Ref<Text>& text, std::string label) {
  if (Text* t = text.Get()) t->SetText(std::move(label));
}

}  // namespace

void SettingsPanelUc::Describe(Fields& f) {
  f("panel", panel);
  f("gearButton", gearButton);
  f("pauseButton", pauseButton);
  f("closeButton", closeButton);
  f("soundButton", soundButton);
  f("soundText", soundText);
  f("vibrationButton", vibrationButton);
  f("vibrationText", vibrationText);
  f("rateButton", rateButton);
  f("versionText", versionText);
  f("reviewAfterWins", reviewAfterWins, Between(0, 1000));
}

void SettingsPanelUc::Start() {
  _hub = MakeRef(GetComponentInParent<EmitterUc>());
  if (!_hub) Log::Error("SettingsPanelUc on '{}': no HUD (EmitterUc) above it; the panel never opens", Object().Name());
  if (Button* b = gearButton.Get()) b->onClick.AddListener(Life(), [this] { Open(false); });
  if (Button* b = pauseButton.Get()) b->onClick.AddListener(Life(), [this] { Open(true); });
  if (Button* b = closeButton.Get()) b->onClick.AddListener(Life(), [this] { Close(); });
  if (Button* b = soundButton.Get()) b->onClick.AddListener(Life(), [this] { ToggleSound(); });
  if (Button* b = vibrationButton.Get()) b->onClick.AddListener(Life(), [this] { ToggleVibration(); });
  if (Button* b = rateButton.Get())
    b->onClick.AddListener(Life(), [this] { AskForReview(); });
  SetLabel(versionText, fmt::format("Version {0}", GameVersion()));
  if (SceneObject* p = panel.Get()) p->SetActive(false);
  Refresh();
  Update();
  AskForReviewOnce();
}

bool SettingsPanelUc::PreGame() const {
  const EmitterUc* hub = _hub.Get();
  return hub && Shown(hub->shopInterface);
}

bool SettingsPanelUc::PlayUncovered() const {
  // A screen or a reward panel over the level has its own way on; the pause waits for it.
  const EmitterUc* hub = _hub.Get();
  return hub && !hub->ScreenShown();
}

void SettingsPanelUc::Update() {
  HoldPauseForReview();
  const bool open = IsOpen();
  SetShown(gearButton, !open && PreGame());
  SetShown(pauseButton, !open && PlayUncovered());
}

bool SettingsPanelUc::IsOpen() const { return Shown(panel); }

void SettingsPanelUc::Open(bool pauseGame) {
  SceneObject* p = panel.Get();
  if (!p || IsOpen()) return;
  // Parts placed on the HUD after it (the reticle) would otherwise draw over the panel.
  GetTransform().SetAsLastSibling();
  p->SetActive(true);
  ++PlayStats::Current().settingsOpened;
  Refresh();
  Update();
  if (pauseGame) PauseGame(_paused);
}

void SettingsPanelUc::Close() {
  if (SceneObject* p = panel.Get()) p->SetActive(false);
  ContinueGame(_paused);
  Update();
}

// The same pause as a reward panel's: the level's systems freeze and the time scale is held at 0.
void SettingsPanelUc::PauseGame(bool& holder) {
  if (holder) return;
  holder = true;
  if (_paused && _reviewPaused) return;  // the other hold already paused the game
  GEventPool::SendMessage(AchievementEvents::PauseEvent{});
  GEventPool::SendMessage(PauseControllerUc::GlobalPauseEvent{});
}

void SettingsPanelUc::ContinueGame(bool& holder) {
  if (!holder) return;
  holder = false;
  if (_paused || _reviewPaused) return;  // the other hold keeps the game paused
  GEventPool::SendMessage(AchievementEvents::ContinueEvent{});
  GEventPool::SendMessage(PauseControllerUc::GlobalContinueEvent{});
}

// A review dialogue that comes up in play (asked for just before the start, or from the panel)
// keeps the game paused until it is answered, so no enemy walks up behind it.
void SettingsPanelUc::HoldPauseForReview() {
  if (!_watchReview) return;
  const bool busy = AppRater::AppRaterManager::Instance().Busy();
  if (busy && !_reviewPaused && PlayUncovered()) PauseGame(_reviewPaused);
  if (busy) return;
  _watchReview = false;
  ContinueGame(_reviewPaused);
}

void SettingsPanelUc::AskForReview() {
  _watchReview = true;
  AppRater::AppRaterManager::Instance().ShowWhenReady();
}

void SettingsPanelUc::OnDestroy() {
  if (_paused || _reviewPaused) Time::Get().timeScale = 1;
}

void SettingsPanelUc::ToggleSound() {
  const bool on = !SettingsSwitches::IsSoundOn();
  SettingsSwitches::SetSoundOn(on);
  if (SoundManager::Exists()) {
    if (on)
      SoundManager::Instance().ResumeLandLoops();  // the effects come back by themselves; the loops are started again
    else
      SoundManager::Instance().Silence();
  }
  Refresh();
}

void SettingsPanelUc::ToggleVibration() {
  SettingsSwitches::SetVibrationOn(Object().GetEngine(), !SettingsSwitches::IsVibrationOn());
  Refresh();
}

void SettingsPanelUc::Refresh() {
  SetLabel(soundText, SoundCaption(SettingsSwitches::IsSoundOn()));
  SetLabel(vibrationText, VibrationCaption(SettingsSwitches::IsVibrationOn()));
}

void SettingsPanelUc::AskForReviewOnce() {
  if (reviewAfterWins <= 0 || !PreGame()) return;
  PrefsStore& prefs = GamePrefs();
  if (prefs.GetInt(StoredKeys::FakeLevel) < reviewAfterWins || prefs.GetInt(StoredKeys::ReviewAsked) != 0) return;
  // Asked once per install, whatever the player answers or the service reports.
  prefs.SetInt(StoredKeys::ReviewAsked, 1);
  Log::Info("REVIEW: asking for a review after {0} won levels", prefs.GetInt(StoredKeys::FakeLevel));
  AskForReview();
}

}  // namespace shardshot
