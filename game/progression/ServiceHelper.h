#pragma once
// The single gateway to the game-services platform and the in-app review service. Everything
// is fire-and-forget: results only reach the log or the given callback, nothing is retried or
// queued, and every report is dropped without a message while the player is not signed in.
//
// The platform is LocalGameServices unless a backend is installed with SetPlatform.
#include <functional>
#include <string>

#include "game/progression/GameServicesPlatform.h"
#include "game/progression/ReviewService.h"
#include "platform/core/Coroutine.h"

namespace game {

class ServiceHelper {
  public:
    using ReportCallback = std::function<void(bool success)>;

    // True once the platform has been activated; once per app life.
    static inline bool isPlatformActivated = false;

    static void EnsurePlatformActivated();
    // App start: signs in again a player who agreed before; the result is only logged.
    static void TrySilentSignIn();
    // The leaderboard and achievements buttons: may show the platform's sign-in dialog;
    // `onSuccess` runs when the player is signed in.
    static void SignInInteractive(std::function<void()> onSuccess);

    // Achievement `id` at `progress` per cent (100 unlocks).
    static void ReportProgress(const std::string& id, float progress, ReportCallback callback);
    static void ReportProgress(const std::string& id, float progress);
    // The stored best score ("Score") to the HighScore leaderboard.
    static void ReportHighScore(ReportCallback callback = nullptr);

    static bool IsAuthenticated();
    static bool HasLocalUser();
    static void Nothing(bool) {}

    static void ShowLeaderboardUI();
    static void ShowAchievementsUI();
    // What the leaderboard and achievements buttons do on release: the leaderboard first gets
    // the stored best score; with no local user nothing happens; signed out, the interactive
    // sign-in opens the screen when it succeeds.
    static void OpenLeaderboard();
    static void OpenAchievements();

    // The rating dialog: ask the review service for review information, then launch the
    // dialog with it. Run it on a host that survives scene changes. A failed request ends
    // silently; a failed launch logs "Error: " and the error code's name.
    static platform::Routine RequestReviewFlow();

    static void SetPlatform(GameServicesPlatform* platform);
    static GameServicesPlatform& platform();
    static void SetReviewService(ReviewService* service);
    // The review client, created on first use and kept for the life of the app.
    static ReviewService& reviewManager();

    // Back to app start (tests): not activated, the local services and their knobs reset.
    static void ResetState();
};

}  // namespace game
