#pragma once
// The store review prompt. Initialize creates the review service's handle and prepares a review
// flow ahead of time; Show launches the prepared flow. A prepared ticket is good for one dialogue:
// after it, whatever the outcome, the ticket is cleared and the next Show needs a new preparation.
// Errors of the review service are logged as warnings with the error code's name and nothing is
// retried. ShowWhenReady (the settings panel's "Rate" button and the game's one ask) shows at once
// with a ticket at hand, and otherwise prepares one and shows the dialogue when it is ready.
// Without a handed-in review service the local one is made from content/settings/review.json.
#include <memory>
#include <optional>

#include "game/base/Singleton.h"
#include "game/services/ReviewService.h"

namespace shardshot::AppRater {

class AppRaterManager : public Singleton<AppRaterManager> {
  SHARDSHOT_COMPONENT(AppRaterManager)
 public:
  /// Hands in how the review service's handle is made; call before Initialize.
  void SetService(ReviewManagerFactory factory) { _factory = std::move(factory); }

  /// Creates the review service's handle, then prepares a review flow.
  void Initialize();
  /// Launches the prepared review flow; without a ticket the service refuses it (a warning).
  void Show();
  /// Shows the dialogue now when a ticket is at hand; otherwise prepares one (creating the handle
  /// first if need be) and shows the dialogue as soon as it is ready. A preparation that fails
  /// shows nothing.
  void ShowWhenReady();

  /// Whether a prepared ticket is held.
  bool HasTicket() const { return _playReviewInfo.has_value(); }
  /// Whether a preparation or a dialogue is under way.
  bool Busy() const { return _preparing || _showing; }
  /// The handle, or null before Initialize.
  ReviewManager* Service() const { return _reviewManager.get(); }

  /// Keeps the object across scene loads.
  void Awake() override;

 private:
  void Prepare();
  void CreateManager();

  ReviewManagerFactory _factory;
  std::unique_ptr<ReviewManager> _reviewManager;
  std::optional<ReviewInfo> _playReviewInfo;
  bool _preparing = false;
  bool _showing = false;
  bool _showWhenPrepared = false;
};

}  // namespace shardshot::AppRater
