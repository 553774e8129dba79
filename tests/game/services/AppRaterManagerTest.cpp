// The review prompt: a prepared ticket is spent by one dialogue whatever its outcome, the review
// service's errors are warnings naming the error code, a show without a ticket is refused, and
// the "show when ready" of the Rate button prepares again after a dialogue. The local service's
// dialogue is answered through the pointer, above the game, and its settings file is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/ContentLocation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Resources.h"
#include "engine/device/DeviceModule.h"
#include "engine/device/Input.h"
#include "engine/device/ScriptedPointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "game/services/AppRaterManager.h"
#include "game/services/LocalReviewService.h"
#include "game/services/PlayStats.h"

using namespace shardshot;
using namespace shardshot::AppRater;
namespace fs = std::filesystem;

namespace {

// Builds service settings with short, known delays: 0.2 s for a request and 0.1 s for a launch.
// The times passed to StepSeconds in the tests below are chosen around these two values, so change
// them together.
LocalReviewManager::Settings Quick(ReviewErrorCode requestError = ReviewErrorCode::NoError,
                                   ReviewErrorCode launchError = ReviewErrorCode::NoError) {
  LocalReviewManager::Settings s;
  s.requestSeconds = 0.2f;
  s.launchSeconds = 0.1f;
  s.requestError = requestError;
  s.launchError = launchError;
  return s;
}

// A headless engine with pointer routing, the review prompt on the local service, a finger.
struct ReviewRun {
  // Members are destroyed in reverse order, so prefs outlives the engine that is handed a pointer
  // to it. The log capture exists before the constructor body runs, so warnings raised during
  // setup count too.
  PrefsStore prefs{":memory:"};
  Resources resources;
  Engine engine;
  std::shared_ptr<ScriptedPointer> finger = std::make_shared<ScriptedPointer>();
  LocalReviewManager* local = nullptr;
  AppRaterManager* rater = nullptr;
  LogCapture log;

  // With `settings` the manager's service is made from them; without, from the settings file of
  // `contentDir`.
  explicit ReviewRun(std::optional<LocalReviewManager::Settings> settings = Quick(),
                     fs::path contentDir = DefaultContentDir())
      : resources(std::move(contentDir)) {
    engine.SetPrefs(&prefs);
    auto device = std::make_unique<DeviceModule>(720, 1280);
    // The raw pointer is taken before the move because the pointer source below reads the input
    // every time it is called; the engine owns the module from then on.
    DeviceModule* input = device.get();
    device->AddPointerSource(finger);
    engine.AddModule(std::move(device));
    // The interface reads the default content even when a test passes its own contentDir, so a
    // temporary directory needs to hold nothing but the settings file.
    auto ui = std::make_unique<UiModule>(engine, DefaultContentDir());
    ui->SetPointerSource([input] {
      const PrimaryPointer& p = input->GetInput().Pointer();
      return PointerState{p.position, p.pressed, p.released, p.held};
    });
    ui->SetScreenSize(input->GetInput().ScreenSize());
    engine.AddModule(std::move(ui));
    // The loader does nothing, so "Level" comes up without any authored objects.
    engine.SetSceneLoader([](Engine&, const std::string&) {});
    engine.SetBuildScenes({"Preload", "Level"});
    engine.LoadSceneNow("Level");
    rater = &AppRaterManager::Instance();
    if (settings) {
      // The factory runs only when the manager needs its service, after this constructor has
      // returned, so the settings are captured by copy. It also fills in local, a non-owning
      // pointer that stays null until then. Capturing this means a ReviewRun must stay where it
      // was built.
      rater->SetService([this, s = *settings] {
        auto made = std::make_unique<LocalReviewManager>(s);
        local = made.get();
        return made;
      });
    }
  }

  // Counts sixty frames to the second and adds two spare ones, so a delay that ends exactly on the
  // boundary has surely passed: 0.1 s gives 6 + 2 = 8 frames.
  void StepSeconds(float seconds) { engine.RunFrames(static_cast<int>(seconds * 60) + 2); }
  // Null both before the service is made and when it came from a settings file, as local is set
  // only by the factory above. Tests that use a file go through the manager's Service() instead.
  SceneObject* Dialogue() const { return local ? local->Overlay() : nullptr; }
  // A tap through the pointer on a part of the dialogue's card ("Star4", "Submit", "NotNow").
  void Tap(const std::string& part) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with its next check.
    ASSERT_NE(Dialogue(), nullptr) << "no dialogue to tap " << part << " on";
    Transform* t = Dialogue()->GetTransform().Find("Card/" + part);
    ASSERT_NE(t, nullptr) << part;
    Vec2 at = t->Object().GetComponent<RectTransform>()->ScreenRect().Center();
    // The finger only queues its actions here; the loop below steps the engine until they are used
    // up. The frames between press and release let the interface see the two separately.
    finger->Press(at);
    finger->Wait(3);
    finger->Release(at);
    finger->Wait(2);
    while (!finger->Idle()) engine.Step();
  }
  // Collects warnings only, in log order. Comparing the whole list lets a test catch an extra or
  // repeated warning as well as a missing one.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const LogLine& line : log.Lines())
      if (line.level == LogLevel::Warning) out.push_back(line.text);
    return out;
  }
};

using Warnings = std::vector<std::string>;

struct ShowCase {
  const char* name;
  // A code other than NoError makes the launch fail after the request has succeeded.
  ReviewErrorCode launchError;
  // Must not be null: the test reads its first character to tell whether a dialogue is expected.
  const char* answer;  // "" when no dialogue comes up
  bool submitted;
  Warnings warnings;
};
// Lets GoogleTest print the case by name in failure messages.
std::ostream& operator<<(std::ostream& os, const ShowCase& c) { return os << c.name; }

class ShownOnce : public testing::TestWithParam<ShowCase> {};

TEST_P(ShownOnce, PrepareThenShowSpendsTheTicketWhateverTheOutcome) {
  const ShowCase& c = GetParam();
  ReviewRun run(Quick(ReviewErrorCode::NoError, c.launchError));
  // The counters are compared as differences, so the test does not depend on what they held
  // before.
  const PlayStats before = PlayStats::Current();
  run.rater->Initialize();
  EXPECT_FALSE(run.rater->HasTicket()) << "preparing takes a moment";
  run.StepSeconds(0.2f);
  ASSERT_TRUE(run.rater->HasTicket());

  run.rater->Show();
  // The launch takes 0.1 s; 8 frames bring up the dialogue or deliver the launch error.
  run.StepSeconds(0.1f);
  if (*c.answer) {
    ASSERT_NE(run.Dialogue(), nullptr);
    // A star comes first because Submit does nothing without a rating.
    if (c.submitted) run.Tap("Star4");
    run.Tap(c.answer);
  }
  run.StepSeconds(0.1f);
  EXPECT_EQ(run.Dialogue(), nullptr) << "the dialogue is gone";
  EXPECT_FALSE(run.rater->HasTicket()) << "one dialogue per ticket";
  EXPECT_FALSE(run.rater->Busy());
  EXPECT_EQ(run.Warnings(), c.warnings);
  // Only a dialogue that came up counts as a prompt, so the two failed launches add 0, while
  // PutOff adds one prompt and no submission.
  EXPECT_EQ(PlayStats::Current().reviewPrompts - before.reviewPrompts, *c.answer ? 1 : 0);
  EXPECT_EQ(PlayStats::Current().reviewsSubmitted - before.reviewsSubmitted, c.submitted ? 1 : 0);

  // The spent ticket does not open a second dialogue: the service refuses the launch.
  run.log.Clear();
  run.rater->Show();
  run.StepSeconds(0.2f);
  EXPECT_EQ(run.Dialogue(), nullptr);
  EXPECT_EQ(run.Warnings(), Warnings{"REVIEW: InvalidRequest"});
}

// The name generator turns each case name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AppRater, ShownOnce,
    testing::Values(ShowCase{"Rated", ReviewErrorCode::NoError, "Submit", true, {}},
                    ShowCase{"PutOff", ReviewErrorCode::NoError, "NotNow", false, {}},
                    ShowCase{"LaunchFailed", ReviewErrorCode::NetworkError, "", false, {"REVIEW: NetworkError"}},
                    ShowCase{"StoreMissing", ReviewErrorCode::ServiceUnavailable, "", false,
                             {"REVIEW: ServiceUnavailable"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppRater, AFailedPreparationIsAWarningNamingTheCodeAndLeavesNoTicket) {
  ReviewRun run(Quick(ReviewErrorCode::NetworkError));
  run.rater->Initialize();
  run.StepSeconds(0.3f);
  EXPECT_FALSE(run.rater->HasTicket());
  EXPECT_FALSE(run.rater->Busy());
  EXPECT_EQ(run.Warnings(), Warnings{"REVIEW: NetworkError"});

  // The Rate button's show-when-ready tries once more and shows nothing when that fails too.
  run.log.Clear();
  run.rater->ShowWhenReady();
  // Long enough for two requests of 0.2 s each, so a second attempt would show up as a second
  // warning.
  run.StepSeconds(0.5f);
  EXPECT_EQ(run.Dialogue(), nullptr);
  EXPECT_EQ(run.Warnings(), Warnings{"REVIEW: NetworkError"}) << "not retried beyond the one request";
}

TEST(AppRater, ShowWithoutATicketIsRefusedWithAWarning) {
  ReviewRun run;
  run.rater->Show();  // before Initialize: no service handle
  EXPECT_EQ(run.Warnings(), Warnings{"REVIEW: ServiceUnavailable"});

  run.log.Clear();
  run.rater->Initialize();
  run.rater->Show();  // the handle exists, the ticket is still on its way
  // Covers the 0.2 s request begun by Initialize, which the refused Show must not cancel.
  run.StepSeconds(0.3f);
  EXPECT_EQ(run.Dialogue(), nullptr);
  EXPECT_EQ(run.Warnings(), Warnings{"REVIEW: InvalidRequest"});
  EXPECT_TRUE(run.rater->HasTicket()) << "the preparation still hands its ticket in";
}

TEST(AppRater, ShowWhenReadyPreparesAgainAfterEachDialogue) {
  ReviewRun run;
  // The first round spends its ticket, so the second can only reach a dialogue by requesting a new
  // one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    run.rater->ShowWhenReady();
    run.rater->ShowWhenReady();  // a second tap while it is on its way changes nothing
    // Request and launch follow each other, 0.2 + 0.1 = 0.3 s, which fits in this wait.
    run.StepSeconds(0.35f);
    ASSERT_NE(run.Dialogue(), nullptr) << "prepared, then shown";
    run.Tap("NotNow");
    run.StepSeconds(0.1f);
    EXPECT_EQ(run.Dialogue(), nullptr);
    EXPECT_FALSE(run.rater->HasTicket());
  }
  EXPECT_EQ(run.Warnings(), Warnings{});
}

TEST(AppRater, SubmitWaitsForAStarAndTheDialogueKeepsPressesFromTheGame) {
  ReviewRun run;
  // A button of the game under the middle of the screen, where the dialogue's card sits.
  SceneObject& hud = run.engine.CreateObject("Hud");
  hud.AddComponent<RectTransform>();
  hud.AddComponent<Canvas>();
  SceneObject& under = run.engine.CreateObject("Under", &hud.GetTransform());
  auto& rect = under.AddComponent<RectTransform>();
  // Anchors at opposite corners with no extra size stretch the button over its whole parent, so
  // every tap on the card lands above it.
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  under.AddComponent<Image>();
  int gamePresses = 0;
  under.AddComponent<Button>().onClick.AddListener([&] { ++gamePresses; });

  run.rater->ShowWhenReady();
  run.StepSeconds(0.35f);
  ASSERT_NE(run.Dialogue(), nullptr);
  run.Tap("Submit");
  EXPECT_NE(run.Dialogue(), nullptr) << "no rating yet: Submit does nothing";
  run.Tap("Star2");
  run.Tap("Star5");
  EXPECT_EQ(run.local->Rating(), 5) << "the last star tapped is the rating";
  run.Tap("Message");  // the card's text, not a button
  EXPECT_EQ(gamePresses, 0) << "presses on the dialogue never reach the game";
  run.Tap("Submit");
  run.StepSeconds(0.1f);
  EXPECT_EQ(run.Dialogue(), nullptr);
  EXPECT_TRUE(run.log.Contains("REVIEW: 5 of 5 stars submitted"));
}

struct SettingsCase {
  const char* name;
  const char* text;
  const char* fault;  // part of the message, "" for good settings
};
std::ostream& operator<<(std::ostream& os, const SettingsCase& c) { return os << c.name; }

class ReviewSettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(ReviewSettingsFile, IsReadOrRefusedWithTheFileAndThePlace) {
  const SettingsCase& c = GetParam();
  // Each case gets its own directory, so cases cannot overwrite each other's file.
  fs::path dir = fs::temp_directory_path() / ("shardshot-review-" + std::string(c.name));
  fs::create_directories(dir / "settings");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // service reads it.
  std::ofstream(dir / "settings" / "review.json") << c.text;
  // Without settings no factory is set, and the manager builds its service from the file in dir.
  ReviewRun run(std::nullopt, dir);
  run.rater->ShowWhenReady();
  run.StepSeconds(2);
  if (!*c.fault) {
    EXPECT_NE(run.rater->Service(), nullptr);
    EXPECT_NE(dynamic_cast<LocalReviewManager*>(run.rater->Service())->Overlay(), nullptr);
  } else {
    EXPECT_EQ(run.rater->Service(), nullptr);
    EXPECT_TRUE(run.log.Contains((dir / "settings" / "review.json").string())) << "the file is named";
    EXPECT_TRUE(run.log.Contains(c.fault)) << c.fault;
    EXPECT_TRUE(run.log.Contains("the review prompt is off"));
  }
  fs::remove_all(dir);
}

// Each faulty case differs from the good one in a single field, and that field's name is what the
// log must contain.
INSTANTIATE_TEST_SUITE_P(
    AppRater, ReviewSettingsFile,
    testing::Values(
        SettingsCase{"Good", R"({"requestSeconds": 0, "launchSeconds": 0, "requestError": "NoError", "launchError": "NoError"})", ""},
        SettingsCase{"UnknownCode", R"({"requestSeconds": 0, "launchSeconds": 0, "requestError": "Busy", "launchError": "NoError"})", "requestError"},
        SettingsCase{"Missing", R"({"requestSeconds": 0, "launchSeconds": 0, "requestError": "NoError"})", "launchError"},
        SettingsCase{"NegativeLatency", R"({"requestSeconds": -1, "launchSeconds": 0, "requestError": "NoError", "launchError": "NoError"})", "requestSeconds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppRater, TheShippedSettingsGiveAWorkingService) {
  ReviewRun run(std::nullopt);
  run.rater->ShowWhenReady();
  // The shipped delays must together fit in these two seconds and both error codes must be
  // NoError, or no dialogue is up when it is checked.
  run.StepSeconds(2);
  auto* local = dynamic_cast<LocalReviewManager*>(run.rater->Service());
  ASSERT_NE(local, nullptr);
  EXPECT_NE(local->Overlay(), nullptr);
  EXPECT_EQ(run.Warnings(), Warnings{});
}

}  // namespace
