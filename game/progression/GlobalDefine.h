#pragma once
// Game-services identifiers: the deployment's settings, kept together so that a release for a
// real game-services console only has to change this one file. The values below are the ids of
// this build's own local game services (LocalGameServices), shaped like the console's
// 18-character ids.
#include <array>
#include <string_view>

namespace game {

struct GlobalDefine {
    struct Achievement {
        static constexpr const char* LevelOne = "CgkIpulsehopEAIQAQ";
        static constexpr const char* WhoYouAre = "CgkIpulsehopEAIQAg";
        static constexpr const char* Apocalypse = "CgkIpulsehopEAIQAw";
        static constexpr const char* HonestyAndTime = "CgkIpulsehopEAIQBA";
        static constexpr const char* DoesntMatter = "CgkIpulsehopEAIQBQ";
        static constexpr const char* Stardrive = "CgkIpulsehopEAIQBg";
        static constexpr const char* Legend = "CgkIpulsehopEAIQBw";
        static constexpr const char* Is_it_even_possible = "CgkIpulsehopEAIQCA";
        static constexpr const char* BeyondImpossible = "CgkIpulsehopEAIQCQ";
        static constexpr const char* DeveloperLovesYou = "CgkIpulsehopEAIQCg";
        // The list of them all, in the order the console's screen shows them, is
        // kAchievements (TrophyTable.h): each trophy's row names its achievement.
    };
    struct Leaderboard {
        static constexpr const char* HighScore = "CgkIpulsehopEAIQCw";

        static constexpr std::array<const char*, 1> All = {HighScore};
    };
};

}  // namespace game
