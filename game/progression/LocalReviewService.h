#pragma once
// The desktop build's in-app review service: every request succeeds and each launch "shows"
// the rating dialog by telling `onShowDialog` (the UI may draw it or open the store page).
// Results are delivered at once. Tests can make either step fail.
#include <functional>

#include "game/progression/ReviewService.h"

namespace game {

class LocalReviewService : public ReviewService {
  public:
    static LocalReviewService& Instance();

    void RequestReviewFlow(std::function<void(ReviewErrorCode, ReviewInfo)> done) override;
    void LaunchReviewFlow(const ReviewInfo& info,
                          std::function<void(ReviewErrorCode)> done) override;

    std::function<void()> onShowDialog;
    int dialogsShown() const { return dialogsShown_; }

    void SetErrors(ReviewErrorCode request, ReviewErrorCode launch) {
        requestError_ = request;
        launchError_ = launch;
    }
    void ResetState();

  private:
    ReviewErrorCode requestError_ = ReviewErrorCode::NoError;
    ReviewErrorCode launchError_ = ReviewErrorCode::NoError;
    int dialogsShown_ = 0;
    int64_t nextToken_ = 1;
};

}  // namespace game
