/*
 * Keeps sign-in, achievement progress and best scores in PlayerPrefs, while the signed-in flag of
 * the running app lives in memory. Authenticate sets that flag; reports and screens are refused
 * until it is set and the platform is available. A report's id is checked against a fixed table,
 * and an accepted one can raise the stored value but not lower it. The state getters read the same
 * records back without needing a sign-in. Keep must be called before the store is wiped and its
 * result given to Restore afterwards.
 */
#include "game/progression/LocalGameServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/progression/GlobalDefine.h"
#include "game/progression/TrophyTable.h"
#include "platform/core/Debug.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using platform::PlayerPrefs;

namespace {

bool ParseScore(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    // The whole text must be a number: "120" parses, while "120x" stops at the x and fails, as
    // does a value too large for 64 bits. With "120x", `out` has already become 120, so callers
    // must not use it after a false return.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

LocalGameServices& LocalGameServices::Instance() {
    static LocalGameServices services;
    return services;
}

std::string LocalGameServices::AchievementKey(const std::string& id) {
    return "gs.achievement." + id;
}
std::string LocalGameServices::LeaderboardKey(const std::string& id) {
    return "gs.leaderboard." + id;
}

bool LocalGameServices::IsKnownAchievement(const std::string& id) {
    for (const AchievementRow& known : kAchievements)
        if (id == known.id) return true;
    return false;
}

bool LocalGameServices::IsKnownLeaderboard(const std::string& id) {
    for (const char* known : GlobalDefine::Leaderboard::All)
        if (id == known) return true;
    return false;
}

void LocalGameServices::Activate() {
    activated_ = true;
}

void LocalGameServices::Authenticate(SignInInteractivity mode,
                                     std::function<void(SignInStatus)> done) {
    SignInStatus status;
    // Availability is tested before the mode, so an unavailable platform fails silent and
    // interactive sign-in alike.
    if (!available_) {
        status = SignInStatus::InternalError;
    } else if (mode == SignInInteractivity::NoPrompt) {
        // Silently, only a player who agreed before is signed in again.
        status = PlayerPrefs::GetInt(kSignedInKey, 0) == 1 ? SignInStatus::Success
                                                           : SignInStatus::UiSignInRequired;
    } else {
        status = interactiveOutcome_;
    }
    // Only success changes state: a failed or cancelled attempt leaves an earlier sign-in in
    // force. The stored 1 is what the silent branch looks for on the next launch.
    if (status == SignInStatus::Success) {
        signedIn_ = true;
        PlayerPrefs::SetInt(kSignedInKey, 1);
    }
    if (done) done(status);
}

void LocalGameServices::SignOut() {
    signedIn_ = false;
    PlayerPrefs::SetInt(kSignedInKey, 0);
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent,
                                       std::function<void(bool)> done) {
    bool ok = IsSignedIn() && IsKnownAchievement(achievementId);
    if (ok) {
        // The platform keeps the best progress: a lower report never takes an unlock back.
        double p = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
        const std::string key = AchievementKey(achievementId);
        // The key test lets a first report of 0 create a record, which 0 > 0 would not. After
        // that, 40 followed by 25 keeps 40. NaN became 0 above because clamp passes it through,
        // and once stored it would block later reports: no number compares greater than NaN.
        float stored = PlayerPrefs::GetFloat(key, 0.0f);
        if (!PlayerPrefs::HasKey(key) || static_cast<float>(p) > stored)
            PlayerPrefs::SetFloat(key, static_cast<float>(p));
    } else if (IsSignedIn()) {
        platform::Debug::LogWarning("Game services: no achievement with id " + achievementId);
    }
    if (done) done(ok);
}

void LocalGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool)> done) {
    bool ok = IsSignedIn() && IsKnownLeaderboard(leaderboardId);
    if (ok) {
        const std::string key = LeaderboardKey(leaderboardId);
        int64_t best = 0;
        // Unreadable stored text counts as no record, so whatever score comes replaces it, even 0.
        // `best` is compared only after a successful parse, as || stops at a failed one.
        if (!ParseScore(PlayerPrefs::GetString(key), best) || score > best)
            PlayerPrefs::SetString(key, std::to_string(score));
    } else if (IsSignedIn()) {
        platform::Debug::LogWarning("Game services: no leaderboard with id " + leaderboardId);
    }
    // Reached on both paths, so a refused report answers false instead of leaving the caller
    // waiting.
    if (done) done(ok);
}

void LocalGameServices::ShowLeaderboardUI() {
    if (!IsSignedIn()) return;
    if (onShowScreen) onShowScreen(Screen::Leaderboard);
}

void LocalGameServices::ShowAchievementsUI() {
    if (!IsSignedIn()) return;
    if (onShowScreen) onShowScreen(Screen::Achievements);
}

LocalGameServices::AchievementState LocalGameServices::Achievement(const std::string& id) const {
    AchievementState a;
    a.id = id;
    a.progress = PlayerPrefs::GetFloat(AchievementKey(id), 0.0f);
    // Derived from the progress rather than stored, so the two cannot disagree.
    a.unlocked = a.progress >= 100.0;
    return a;
}

std::vector<LocalGameServices::AchievementState> LocalGameServices::Achievements() const {
    std::vector<AchievementState> out;
    for (const AchievementRow& a : kAchievements) out.push_back(Achievement(a.id));
    return out;
}

LocalGameServices::LeaderboardState LocalGameServices::Leaderboard(
    const std::string& leaderboardId) const {
    LeaderboardState l;
    l.id = leaderboardId.empty() ? GlobalDefine::Leaderboard::HighScore : leaderboardId;
    l.hasScore = ParseScore(PlayerPrefs::GetString(LeaderboardKey(l.id)), l.bestScore);
    // A failed parse may have left leading digits in bestScore, as with "120x".
    if (!l.hasScore) l.bestScore = 0;
    return l;
}

// Copies only keys that exist, each in the type it is stored with, so an absent record stays
// absent after Restore instead of becoming a stored 0. A new kind of record has to be added here
// too, or a wipe loses it.
LocalGameServices::Records LocalGameServices::Keep() const {
    Records out;
    if (PlayerPrefs::HasKey(kSignedInKey))
        out.emplace_back(kSignedInKey, PlayerPrefs::GetInt(kSignedInKey));
    for (const AchievementRow& a : kAchievements) {
        std::string key = AchievementKey(a.id);
        if (PlayerPrefs::HasKey(key)) out.emplace_back(key, PlayerPrefs::GetFloat(key));
    }
    for (const char* id : GlobalDefine::Leaderboard::All) {
        std::string key = LeaderboardKey(id);
        if (PlayerPrefs::HasKey(key)) out.emplace_back(key, PlayerPrefs::GetString(key));
    }
    return out;
}

// The variant's type picks the setter, so a value goes back in the type it was read with. Keys not
// in `records` and the flags in memory are left alone.
void LocalGameServices::Restore(const Records& records) {
    for (const auto& [key, value] : records) {
        if (auto* i = std::get_if<int>(&value))
            PlayerPrefs::SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&value))
            PlayerPrefs::SetFloat(key, *f);
        else
            PlayerPrefs::SetString(key, std::get<std::string>(value));
    }
}

// Resets memory only. A stored sign-in remains, so a silent sign-in can still succeed afterwards.
void LocalGameServices::ResetState() {
    available_ = true;
    activated_ = false;
    signedIn_ = false;
    interactiveOutcome_ = SignInStatus::Success;
    onShowScreen = nullptr;
}

}  // namespace game
