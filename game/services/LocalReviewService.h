#pragma once
// A review service that runs inside the game and behaves like a store's: preparing a review flow
// takes a moment and hands out a ticket good for one launch; a launch shows the rating dialogue as
// a full-screen overlay above every other canvas (the advertisement's included) that keeps presses
// away from the game below: five stars, "Not now" and "Submit" (which waits for a star). Either
// button closes the dialogue, and the launch reports success either way, as stores do: the game
// never learns the rating. Errors can be set in the settings, to see how the game takes them.
// Times are real seconds: the dialogue is answered while the game is paused.
#include <set>
#include <string>

#include "engine/core/LifeToken.h"
#include "engine/core/Ref.h"
#include "game/services/ReviewService.h"

namespace shardshot {

class Fields;
class Resources;
class SceneObject;

namespace AppRater {

class LocalReviewManager : public ReviewManager {
 public:
  /// How the service behaves: content/settings/review.json.
  struct Settings {
    float requestSeconds = 0;  // from a request to its ticket
    float launchSeconds = 0;   // from a launch to the dialogue on screen
    ReviewErrorCode requestError = ReviewErrorCode::NoError;  // every request fails so, unless NoError
    ReviewErrorCode launchError = ReviewErrorCode::NoError;   // every launch fails so, unless NoError
    void Describe(Fields& f);
  };
  /// The settings file in the content folder.
  static constexpr const char* kSettingsName = "settings/review";
  /// The dialogue's canvas draws above the advertisement overlay.
  static constexpr int kOverlaySortingOrder = 30010;
  /// Stars of the rating.
  static constexpr int kStars = 5;

  /// The settings of `resources`' folder, or nothing when the file is missing or faulty (each
  /// fault reported there once).
  static std::optional<Settings> ReadSettings(Resources& resources);

  explicit LocalReviewManager(Settings settings);
  ~LocalReviewManager() override;

  void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>, ReviewErrorCode)> done) override;
  void LaunchReviewFlow(std::optional<ReviewInfo> info, std::function<void(ReviewErrorCode)> done) override;

  /// The dialogue on screen, or null.
  SceneObject* Overlay() const { return _overlay.Get(); }
  /// The stars picked in the dialogue on screen, 0 before a tap on one.
  int Rating() const { return _rating; }

 private:
  void Later(std::function<void()> action, float seconds);
  void ShowDialogue(std::function<void(ReviewErrorCode)> done);
  void PickStars(int stars);
  void Close(bool submitted);

  Settings _settings;
  int _nextTicket = 1;
  std::set<int> _tickets;  // handed out and not yet launched
  bool _launching = false;  // from a launch to the dialogue's close
  Ref<SceneObject> _overlay;
  std::function<void(ReviewErrorCode)> _done;  // the launch waiting for the dialogue to close
  int _rating = 0;
  LifeToken _life;  // drops late calls after destruction
};

}  // namespace AppRater
}  // namespace shardshot
