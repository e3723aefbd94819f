/*
 * Routes sign-in, reports, screens and the review dialog to the installed platform and review
 * service, or to the local ones when none is installed. A sign-in activates the platform first
 * and, on success, has TrophyManager send what is already held; those reports come back through
 * this class. Reports pass only while signed in. The review flow is a coroutine that waits on
 * shared results filled in by callbacks. The service pointers and the activation flag are static,
 * so all callers share them.
 */
#include "game/progression/ServiceHelper.h"

#include "game/progression/TrophyManager.h"

#include <memory>

#include "game/progression/GlobalDefine.h"
#include "game/progression/LocalGameServices.h"
#include "game/progression/LocalReviewService.h"
#include "game/progression/TrophyManager.h"
#include "platform/core/Debug.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

namespace {

// Null selects the local service. The pointers are not owned: whoever installs a backend must keep
// it alive until it is replaced or ResetState runs.
GameServicesPlatform* gPlatform = nullptr;
ReviewService* gReview = nullptr;

// One review step's result, shared with the service's callback, which may come after the
// sequence waiting for it has died.
struct PendingReview {
    bool done = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo info;
};

void LogSignIn(const char* kind, SignInStatus status) {
    platform::Debug::Log(std::string("Game services ") + kind +
                         " sign-in: " + SignInStatusName(status));
}

}  // namespace

const char* SignInStatusName(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::InternalError:
            return "InternalError";
        case SignInStatus::DeveloperError:
            return "DeveloperError";
        case SignInStatus::NetworkError:
            return "NetworkError";
        case SignInStatus::NotAuthenticated:
            return "NotAuthenticated";
        case SignInStatus::Canceled:
            return "Canceled";
        case SignInStatus::AlreadyInProgress:
            return "AlreadyInProgress";
        case SignInStatus::Failed:
            return "Failed";
        case SignInStatus::UiSignInRequired:
            return "UiSignInRequired";
    }
    return "Failed";
}

void ServiceHelper::SetPlatform(GameServicesPlatform* p) {
    gPlatform = p;
}

GameServicesPlatform& ServiceHelper::platform() {
    return gPlatform ? *gPlatform : LocalGameServices::Instance();
}

void ServiceHelper::SetReviewService(ReviewService* service) {
    gReview = service;
}

ReviewService& ServiceHelper::reviewManager() {
    return gReview ? *gReview : LocalReviewService::Instance();
}

void ServiceHelper::EnsurePlatformActivated() {
    // The flag records that a platform was activated, not which one, so a backend has to be
    // installed before the first sign-in to get its Activate call.
    if (isPlatformActivated) return;
    platform().Activate();
    isPlatformActivated = true;
}

void ServiceHelper::TrySilentSignIn() {
    EnsurePlatformActivated();
    platform().Authenticate(SignInInteractivity::NoPrompt, [](SignInStatus status) {
        LogSignIn("silent", status);
        // Reports made while signed out were dropped, so the earned state is sent again here.
        if (status == SignInStatus::Success) TrophyManager::ReportHeld();
    });
}

void ServiceHelper::SignInInteractive(std::function<void()> onSuccess) {
    EnsurePlatformActivated();
    platform().Authenticate(SignInInteractivity::CanPromptAlways,
                            [onSuccess = std::move(onSuccess)](SignInStatus status) {
                                LogSignIn("interactive", status);
                                // On failure onSuccess is not called, and the reason reaches only
                                // the log.
                                if (status != SignInStatus::Success) return;
                                // Before the screen opens, so it shows what was earned.
                                TrophyManager::ReportHeld();
                                if (onSuccess) onSuccess();
                            });
}

bool ServiceHelper::HasLocalUser() {
    return platform().HasLocalUser();
}

bool ServiceHelper::IsAuthenticated() {
    // Both are asked, so the answer does not rely on a backend's IsSignedIn covering the case of
    // no local user.
    return platform().HasLocalUser() && platform().IsSignedIn();
}

void ServiceHelper::ReportProgress(const std::string& id, float progress, ReportCallback callback) {
    // While signed out the callback is dropped along with the report, not called with false, so
    // nothing may wait on it.
    if (!IsAuthenticated()) return;
    // An empty callback is replaced by Nothing, so the backend receives one it can call without a
    // test.
    platform().ReportProgress(
        id, static_cast<double>(progress),
        callback ? std::move(callback) : ReportCallback(&ServiceHelper::Nothing));
}

void ServiceHelper::ReportProgress(const std::string& id, float progress) {
    ReportProgress(id, progress, nullptr);
}

void ServiceHelper::ReportHighScore(ReportCallback callback) {
    if (!IsAuthenticated()) return;
    // With no stored score 0 is sent, and LocalGameServices records that 0 as a first score. The
    // stored int is widened to the 64 bits the contract takes.
    const int64_t best = platform::PlayerPrefs::GetInt("Score", 0);
    platform().ReportScore(
        best, GlobalDefine::Leaderboard::HighScore,
        callback ? std::move(callback) : ReportCallback(&ServiceHelper::Nothing));
}

void ServiceHelper::ShowLeaderboardUI() {
    platform().ShowLeaderboardUI();
}

void ServiceHelper::ShowAchievementsUI() {
    platform().ShowAchievementsUI();
}

void ServiceHelper::OpenLeaderboard() {
    // Sent before the screen opens, so that it can show the newest best score. While signed out
    // this call does nothing.
    ReportHighScore();
    if (!HasLocalUser()) return;
    if (IsAuthenticated()) {
        ShowLeaderboardUI();
    } else {
        // A best score kept while signed out goes with the next report (the next press or
        // trophy check), not with the sign-in itself.
        SignInInteractive([] { ShowLeaderboardUI(); });
    }
}

void ServiceHelper::OpenAchievements() {
    if (!HasLocalUser()) return;
    if (IsAuthenticated())
        ShowAchievementsUI();
    else
        SignInInteractive([] { ShowAchievementsUI(); });
}

// Runs the two steps in order, each with its own PendingReview. The callback and the wait both
// hold a reference, so if the routine is destroyed while waiting, a late callback still writes
// into live memory.
platform::Routine ServiceHelper::RequestReviewFlow() {
    auto request = std::make_shared<PendingReview>();
    reviewManager().RequestReviewFlow([request](ReviewErrorCode error, ReviewInfo info) {
        request->error = error;
        request->info = info;
        request->done = true;
    });
    // Named awaiters: g++ 12 destroys a temporary holding captures twice when a co_await
    // expression suspends, which would drop the shared state early.
    auto requested = platform::WaitUntil([request] { return request->done; });
    // Only `done` ends this wait: a service that never calls back keeps the routine here.
    co_await requested;
    if (request->error != ReviewErrorCode::NoError) co_return;

    auto launch = std::make_shared<PendingReview>();
    // The info of the first step has to be passed on as received: LocalReviewService refuses one
    // whose token is 0.
    reviewManager().LaunchReviewFlow(request->info, [launch](ReviewErrorCode error) {
        launch->error = error;
        launch->done = true;
    });
    auto launched = platform::WaitUntil([launch] { return launch->done; });
    co_await launched;
    if (launch->error != ReviewErrorCode::NoError)
        platform::Debug::LogError(std::string("Error: ") + ReviewErrorCodeName(launch->error));
}

// Clearing the pointers sends later calls to the local services, which are then activated anew by
// the next sign-in. Records in the store are not touched.
void ServiceHelper::ResetState() {
    isPlatformActivated = false;
    gPlatform = nullptr;
    gReview = nullptr;
    LocalGameServices::Instance().ResetState();
    LocalReviewService::Instance().ResetState();
}

}  // namespace game
