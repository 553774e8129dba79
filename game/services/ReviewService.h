#pragma once
// The store's in-app review service the game talks to: a review manager is created, asked for a
// review flow (answered later with a ticket or an error code) and asked to launch the flow with a
// ticket (answered later with success or an error code). Answers arrive on the main thread,
// between frames, never inside the call that asked.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Fields.h"

namespace shardshot::AppRater {

/// What the review service reports; `NoError` is success.
enum class ReviewErrorCode {
  NoError = 0,
  ServiceUnavailable = 1,  // no store on the device, or it does not answer
  NetworkError = 2,        // the store could not be reached
  InvalidRequest = 3,      // a launch without a ticket, or with one already used
  AlreadyShowing = 4,      // a dialogue is on screen already
};

/// The error code's name, as the log shows it.
const char* ReviewErrorCodeName(ReviewErrorCode code);

/// A prepared review flow: good for one launch.
struct ReviewInfo {
  int id = 0;
};

class ReviewManager {
 public:
  virtual ~ReviewManager() = default;
  /// Prepares a review flow; `done` gets the ticket, or no ticket and an error code.
  virtual void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>, ReviewErrorCode)> done) = 0;
  /// Launches the dialogue of a prepared flow (no ticket is an `InvalidRequest`); `done` gets
  /// `NoError` once the dialogue has closed, whatever the player chose, or an error code.
  virtual void LaunchReviewFlow(std::optional<ReviewInfo> info, std::function<void(ReviewErrorCode)> done) = 0;
};

/// Creates the review manager, once per Initialize.
using ReviewManagerFactory = std::function<std::unique_ptr<ReviewManager>()>;

}  // namespace shardshot::AppRater

namespace shardshot {
template <>
struct EnumNames<AppRater::ReviewErrorCode> {
  static constexpr std::array names{"NoError", "ServiceUnavailable", "NetworkError", "InvalidRequest",
                                    "AlreadyShowing"};
};
}  // namespace shardshot
