#pragma once
// The contract of the phone's game-services platform as the game uses it: activation, silent
// and interactive sign-in, the signed-in state, achievement progress, score reports and the
// platform's own leaderboard and achievements screens. An Android backend implements this;
// the desktop build uses LocalGameServices. Results come back through callbacks, which a
// backend may call at once or later on the main thread.
#include <cstdint>
#include <functional>
#include <string>

namespace game {

enum class SignInStatus {
    Success,
    InternalError,
    DeveloperError,
    NetworkError,
    NotAuthenticated,
    Canceled,
    AlreadyInProgress,
    Failed,
    UiSignInRequired,
};
const char* SignInStatusName(SignInStatus status);

enum class SignInInteractivity {
    NoPrompt,         // silent: succeeds only when the player need not be asked
    CanPromptAlways,  // interactive: the platform may show its sign-in dialog
};

class GameServicesPlatform {
  public:
    virtual ~GameServicesPlatform() = default;
    virtual void Activate() = 0;
    virtual void Authenticate(SignInInteractivity mode, std::function<void(SignInStatus)> done) = 0;
    // Whether the platform has a local user at all (false when the platform is unavailable).
    virtual bool HasLocalUser() const = 0;
    virtual bool IsSignedIn() const = 0;
    // `percent` 0..100; 100 unlocks.
    virtual void ReportProgress(const std::string& achievementId, double percent,
                                std::function<void(bool success)> done) = 0;
    virtual void ReportScore(int64_t score, const std::string& leaderboardId,
                             std::function<void(bool success)> done) = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
};

}  // namespace game
