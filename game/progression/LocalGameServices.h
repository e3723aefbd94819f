#pragma once
// The desktop build's own game-services platform. It keeps what the phone's platform keeps for
// the player's account, in the key/value store under keys of its own ("gs." ...), so it can
// never clash with the game's keys:
//   "gs.signedIn"              int 1 once the player signed in interactively (silent sign-in
//                              then succeeds on later launches)
//   "gs.achievement.<id>"      float, the best progress reported, 0..100 (100 = unlocked)
//   "gs.leaderboard.<id>"      string, the best score reported (64-bit)
// Only the achievements of kAchievements and the leaderboards of GlobalDefine exist; a report for
// another id fails as it would on the console. Callbacks are called at once.
//
// The account belongs to the platform, not to the game: Keep/Restore carry these records
// over the game's delete-data wipe of the shared store.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "game/progression/GameServicesPlatform.h"

namespace game {

class LocalGameServices : public GameServicesPlatform {
  public:
    static LocalGameServices& Instance();

    void Activate() override;
    void Authenticate(SignInInteractivity mode, std::function<void(SignInStatus)> done) override;
    bool HasLocalUser() const override { return available_; }
    bool IsSignedIn() const override { return available_ && signedIn_; }
    void ReportProgress(const std::string& achievementId, double percent,
                        std::function<void(bool success)> done) override;
    void ReportScore(int64_t score, const std::string& leaderboardId,
                     std::function<void(bool success)> done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;

    // Signing out forgets the stored sign-in, so the next silent sign-in fails.
    void SignOut();
    bool isActivated() const { return activated_; }

    // --- what the in-game screens draw ---
    struct AchievementState {
        std::string id;
        double progress = 0.0;  // per cent, 0..100
        bool unlocked = false;
    };
    struct LeaderboardState {
        std::string id;
        bool hasScore = false;
        int64_t bestScore = 0;
    };
    std::vector<AchievementState> Achievements() const;
    AchievementState Achievement(const std::string& id) const;
    LeaderboardState Leaderboard(const std::string& leaderboardId = {}) const;

    // Drawing the screens is the UI's work: it installs this to be told which one to open.
    enum class Screen { Leaderboard, Achievements };
    std::function<void(Screen)> onShowScreen;

    // --- the account across the game's delete-data wipe ---
    using Records = std::vector<std::pair<std::string, std::variant<int, float, std::string>>>;
    Records Keep() const;
    void Restore(const Records& records);

    // --- knobs for tests and for a build without the platform ---
    // With no platform there is no local user: every sign-in fails.
    void SetAvailable(bool available) { available_ = available; }
    // What the player answers to the interactive sign-in dialog (Success unless told).
    void SetInteractiveOutcome(SignInStatus status) { interactiveOutcome_ = status; }
    void ResetState();

    static constexpr const char* kSignedInKey = "gs.signedIn";
    static std::string AchievementKey(const std::string& id);
    static std::string LeaderboardKey(const std::string& id);

  private:
    static bool IsKnownAchievement(const std::string& id);
    static bool IsKnownLeaderboard(const std::string& id);

    bool available_ = true;
    bool activated_ = false;
    bool signedIn_ = false;
    SignInStatus interactiveOutcome_ = SignInStatus::Success;
};

}  // namespace game
