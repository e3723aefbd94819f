#pragma once
// The trophies, one row each in id order, and the achievements the game services know. A
// trophy's row holds everything about it: its store key, the condition that earns it, the
// name its hint shows (also its achievement's shown name), the achievement it reports and what
// a locked song shows of the way to it. The text a locked song asks for is "Trophy.<key>" of
// the localisation table. Trophy q - 1 unlocks song q, so there is one row per song.
#include <array>
#include <string_view>

#include "game/music/SongTable.h"
#include "game/progression/GlobalDefine.h"
#include "game/progression/TrophyManager.h"

namespace game {

struct TrophyRow {
    using TG = TrophyManager::TrophyGift;
    using DT = TrophyManager::DataType;
    using CM = TrophyManager::CompareMethod;

    // What the locked song of this trophy shows under the trophy's text: nothing, or how far
    // the player has come towards the threshold, as the stored best score or as the counter.
    enum class Progress { None, BestScore, Counter };

    TG id;
    // The store key, which is the enumeration member's name.
    const char* key;
    // Earned when counter `method` threshold holds; kEveryTrophyBefore stands for "all the
    // trophies before this one are held".
    DT counter;
    CM method;
    int threshold;
    const char* name;
    // Reported at 100 when the trophy is earned; nullptr for none.
    const char* achievement;
    Progress progress;
};

// The counter of the trophy earned by holding every trophy before it.
inline constexpr TrophyManager::DataType kEveryTrophyBefore = TrophyManager::DataType::DataCount;

namespace trophy_rows {
using TG = TrophyRow::TG;
using DT = TrophyRow::DT;
using CM = TrophyRow::CM;
using P = TrophyRow::Progress;
using A = GlobalDefine::Achievement;
}  // namespace trophy_rows

inline constexpr std::array kTrophies = [] {
    using namespace trophy_rows;
    return std::array{
        TrophyRow{TG::Lights, "Lights", DT::TotalPlayTimes, CM::GreaterEqual, 0, "Light", nullptr,
                  P::None},
        TrophyRow{TG::LevelOne, "LevelOne", DT::ScoreInOneGame, CM::GreaterEqual, 50, "Level One",
                  A::LevelOne, P::BestScore},
        TrophyRow{TG::WhoYouAre, "WhoYouAre", DT::TotalPlayTimes, CM::GreaterEqual, 100,
                  "Who Your Are", A::WhoYouAre, P::Counter},
        TrophyRow{TG::Apocalypse, "Apocalypse", DT::HotSpotsInOneGame, CM::GreaterEqual, 5,
                  "Apocalypse", A::Apocalypse, P::Counter},
        TrophyRow{TG::HonestyNTime, "HonestyNTime", DT::ScoreInOneGame, CM::GreaterEqual, 150,
                  "Honesty & Time", A::HonestyAndTime, P::BestScore},
        TrophyRow{TG::DoesntMatter, "DoesntMatter", DT::ExactHundred, CM::Equal, 100,
                  "Doesn't Matter", A::DoesntMatter, P::None},
        TrophyRow{TG::StarDrive, "StarDrive", DT::WithOutBoost, CM::GreaterEqual, 50, "StarDrive",
                  A::Stardrive, P::None},
        TrophyRow{TG::LGND, "LGND", DT::ScoreInOneGame, CM::GreaterEqual, 200, "L\u039EG\u039END",
                  A::Legend, P::BestScore},
        TrophyRow{TG::LevelFour, "LevelFour", kEveryTrophyBefore, CM::Equal, 0, "Level Four",
                  nullptr, P::None},
    };
}();

static_assert(kTrophies.size() == static_cast<size_t>(TrophyManager::kTrophyCount),
              "one row per trophy of TrophyManager::TrophyGift, before TrophyCount");
static_assert(TrophyManager::kTrophyCount == kSongCount,
              "every song is unlocked by a trophy of its own: trophy q - 1 opens song q");
static_assert(static_cast<int>(TrophyManager::TrophyGift::Custom) ==
                  TrophyManager::kTrophyCount + 1,
              "Custom follows TrophyCount");
static_assert(
    [] {
        for (size_t i = 0; i < kTrophies.size(); ++i)
            if (static_cast<size_t>(kTrophies[i].id) != i) return false;
        return true;
    }(),
    "row i is the trophy of id i");
static_assert(kTrophies[static_cast<size_t>(TrophyManager::TrophyGift::LevelFour)].counter ==
                  kEveryTrophyBefore,
              "LevelFour is earned by holding every trophy before it");

constexpr const TrophyRow& TrophyRowOf(TrophyManager::TrophyGift id) {
    return kTrophies[static_cast<size_t>(id)];
}

// An achievement as the game services' screen lists it.
struct AchievementRow {
    const char* id;
    const char* name;
};

// The achievements no trophy earns: the score achievements and the credits page's.
inline constexpr std::array kOtherAchievements = {
    AchievementRow{GlobalDefine::Achievement::Is_it_even_possible, "Is It Even Possible"},
    AchievementRow{GlobalDefine::Achievement::BeyondImpossible, "Beyond Impossible"},
    AchievementRow{GlobalDefine::Achievement::DeveloperLovesYou, "Developer Loves You"},
};

namespace detail {
constexpr size_t TrophyAchievementCount() {
    size_t n = 0;
    for (const TrophyRow& t : kTrophies) n += t.achievement != nullptr;
    return n;
}
}  // namespace detail

// Every achievement the game services know, in the order their screen lists them: the
// trophies' in trophy order, then the others.
inline constexpr auto kAchievements = [] {
    std::array<AchievementRow, detail::TrophyAchievementCount() + kOtherAchievements.size()> all{};
    size_t n = 0;
    for (const TrophyRow& t : kTrophies)
        if (t.achievement) all[n++] = {t.achievement, t.name};
    for (const AchievementRow& a : kOtherAchievements) all[n++] = a;
    return all;
}();

static_assert(
    [] {
        for (size_t i = 0; i < kAchievements.size(); ++i)
            for (size_t j = i + 1; j < kAchievements.size(); ++j)
                if (std::string_view(kAchievements[i].id) == kAchievements[j].id) return false;
        return true;
    }(),
    "an achievement belongs to one trophy, or to none");

}  // namespace game
