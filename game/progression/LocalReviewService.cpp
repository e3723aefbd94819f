/*
 * Answers both review steps at once with the results SetErrors chose. A token ties the steps
 * together: a successful request hands out a new non-zero one, and a launch without one is
 * refused.
 */
#include "game/progression/LocalReviewService.h"

namespace game {

const char* ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::PlayStoreNotFound:
            return "PlayStoreNotFound";
        case ReviewErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ReviewErrorCode::InternalError:
            return "InternalError";
        case ReviewErrorCode::ErrorUnknown:
            return "ErrorUnknown";
    }
    return "ErrorUnknown";
}

LocalReviewService& LocalReviewService::Instance() {
    static LocalReviewService service;
    return service;
}

void LocalReviewService::RequestReviewFlow(std::function<void(ReviewErrorCode, ReviewInfo)> done) {
    ReviewInfo info;
    // Tokens start at 1 so that 0 can mean none. A failed request leaves 0, and launching with
    // that info gives InvalidRequest whatever launchError_ holds.
    if (requestError_ == ReviewErrorCode::NoError) info.token = nextToken_++;
    if (done) done(requestError_, info);
}

void LocalReviewService::LaunchReviewFlow(const ReviewInfo& info,
                                          std::function<void(ReviewErrorCode)> done) {
    ReviewErrorCode result = info.token == 0 ? ReviewErrorCode::InvalidRequest : launchError_;
    if (result == ReviewErrorCode::NoError) {
        // Counted even when no hook is installed, so dialogsShown tells successful launches, not
        // drawings.
        ++dialogsShown_;
        if (onShowDialog) onShowDialog();
    }
    if (done) done(result);
}

void LocalReviewService::ResetState() {
    requestError_ = launchError_ = ReviewErrorCode::NoError;
    dialogsShown_ = 0;
    nextToken_ = 1;
    onShowDialog = nullptr;
}

}  // namespace game
