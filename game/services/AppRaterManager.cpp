/*
 * Keeps a review ticket ready and spends it on one dialogue. Prepare asks the service for a ticket
 * and stores the answer in _playReviewInfo; Show hands it over and clears it. ShowWhenReady joins
 * the two: with no ticket held it sets _showWhenPrepared, and the answer to Prepare then calls
 * Show itself.
 */
#include "game/services/AppRaterManager.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/services/LocalReviewService.h"

namespace shardshot::AppRater {

const char* ReviewErrorCodeName(ReviewErrorCode code) {
  const auto value = static_cast<long long>(code);
  // The range check comes before the table lookup, so a code outside the enum gives "Unknown"
  // instead of an index past the names.
  if (!EnumInRange<ReviewErrorCode>(value)) return "Unknown";
  return EnumNames<ReviewErrorCode>::names[static_cast<size_t>(value)];
}

namespace {

// The local service from the content folder's settings; null (with the reason logged) when
// they cannot be read.
std::unique_ptr<ReviewManager> MakeLocalService() {
  Resources* resources = Resources::CurrentOrNull();
  if (!resources) {
    Log::Error("REVIEW: no content folder to read {0}.json from; the review prompt is off",
               LocalReviewManager::kSettingsName);
    return nullptr;
  }
  std::optional<LocalReviewManager::Settings> settings = LocalReviewManager::ReadSettings(*resources);
  if (!settings) {
    Log::Error("REVIEW: {0} is refused; the review prompt is off",
               resources->FileName(LocalReviewManager::kSettingsName));
    return nullptr;
  }
  return std::make_unique<LocalReviewManager>(*settings);
}

}  // namespace

void AppRaterManager::Awake() { Object().DontDestroyOnLoad(); }

void AppRaterManager::CreateManager() {
  _reviewManager = _factory ? _factory() : MakeLocalService();
}

void AppRaterManager::Initialize() {
  CreateManager();
  Prepare();
}

void AppRaterManager::Prepare() {
  if (!_reviewManager || _preparing) return;
  _preparing = true;
  _reviewManager->RequestReviewFlow(
      [this, life = Life()](std::optional<ReviewInfo> info, ReviewErrorCode error) {
        // The answer may come after the component is gone, so the life token is checked before any
        // member is touched.
        if (life.expired()) return;
        _preparing = false;
        // No error but no ticket also counts as a failure, logged as ServiceUnavailable. The
        // pending wish to show is dropped, so a later preparation does not open a dialogue
        // unasked.
        if (error != ReviewErrorCode::NoError || !info) {
          _showWhenPrepared = false;
          Log::Warning("REVIEW: {0}", ReviewErrorCodeName(error == ReviewErrorCode::NoError ? ReviewErrorCode::ServiceUnavailable
                                                                                  : error));
          return;
        }
        _playReviewInfo = info;
        if (_showWhenPrepared) {
          _showWhenPrepared = false;
          Show();
        }
      });
}

void AppRaterManager::Show() {
  if (!_reviewManager) {
    Log::Warning("REVIEW: {0}", ReviewErrorCodeName(ReviewErrorCode::ServiceUnavailable));
    return;
  }
  // Set before the launch, so a service that answers within the call still leaves the flag false.
  _showing = true;
  _reviewManager->LaunchReviewFlow(_playReviewInfo, [this, life = Life()](ReviewErrorCode error) {
    if (life.expired()) return;
    _showing = false;
    if (error != ReviewErrorCode::NoError) Log::Warning("REVIEW: {0}", ReviewErrorCodeName(error));
  });
  // The ticket is spent by this launch whatever it reports.
  _playReviewInfo.reset();
}

void AppRaterManager::ShowWhenReady() {
  if (_showing) return;  // the dialogue is on its way or on screen
  if (_playReviewInfo) return Show();
  _showWhenPrepared = true;
  if (!_reviewManager) CreateManager();
  // Does nothing while a preparation is running; that one's answer sees the flag set above and
  // shows the dialogue.
  Prepare();
}

}  // namespace shardshot::AppRater
