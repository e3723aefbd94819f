#pragma once
// The contract of the platform's in-app review service: ask for review information, then
// launch the rating dialog with it. Both complete through a callback with an error code; the
// game learns nothing about the rating itself. The desktop build uses LocalReviewService.
#include <cstdint>
#include <functional>

namespace game {

enum class ReviewErrorCode {
    NoError,
    PlayStoreNotFound,
    InvalidRequest,
    InternalError,
    ErrorUnknown,
};
const char* ReviewErrorCodeName(ReviewErrorCode code);

// What the service hands back for one launch of the dialog.
struct ReviewInfo {
    int64_t token = 0;
};

class ReviewService {
  public:
    virtual ~ReviewService() = default;
    virtual void RequestReviewFlow(std::function<void(ReviewErrorCode, ReviewInfo)> done) = 0;
    virtual void LaunchReviewFlow(const ReviewInfo& info,
                                  std::function<void(ReviewErrorCode)> done) = 0;
};

}  // namespace game
