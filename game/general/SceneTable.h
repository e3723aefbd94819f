#pragma once
// Every scene of the game with its build index, in one table. The play scenes follow the
// loading scene, one per row of the song table (song q plays in the scene of build index q),
// and the scenes after them take the next indices, so a song added to the song table moves
// them on by itself. Recordings and the command line name scenes by these names and indices.
#include <array>
#include <string_view>

#include "game/music/SongTable.h"

namespace game {

enum class SceneKind { Loading, Play, Logo, Title, Credits, UtilityDemo };

struct SceneRow {
    SceneKind kind;
    std::string_view name;
    int buildIndex;
    int song = 0;  // the song a play scene plays, 0 for the other scenes
};

namespace detail {
// "Song1", "Song2", ...: the play scenes' names, kept in static storage so that the table can
// hold them as views.
struct PlaySceneNames {
    static constexpr int kMaxLength = 12;
    std::array<std::array<char, kMaxLength>, kSongCount> text{};
    std::array<int, kSongCount> length{};
    constexpr PlaySceneNames() {
        for (int q = 1; q <= kSongCount; ++q) {
            auto& t = text[static_cast<size_t>(q - 1)];
            int n = 0;
            for (char c : std::string_view("Song")) t[static_cast<size_t>(n++)] = c;
            char digits[10]{};
            int d = 0;
            for (int v = q; v > 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
            while (d > 0) t[static_cast<size_t>(n++)] = digits[--d];
            length[static_cast<size_t>(q - 1)] = n;
        }
    }
};
inline constexpr PlaySceneNames kPlaySceneNames{};
}  // namespace detail

inline constexpr SceneRow kLoadingScene{SceneKind::Loading, "Loading", 0};

// The build index of song q's play scene: the songs' scenes follow the loading scene.
constexpr int PlaySceneIndex(int q) {
    return kLoadingScene.buildIndex + q;
}

// Song q's play scene (q from 1 to kSongCount).
constexpr SceneRow PlayScene(int q) {
    const auto i = static_cast<size_t>(q - 1);
    return {SceneKind::Play,
            std::string_view(detail::kPlaySceneNames.text[i].data(),
                             static_cast<size_t>(detail::kPlaySceneNames.length[i])),
            PlaySceneIndex(q), q};
}

inline constexpr SceneRow kLogoScene{SceneKind::Logo, "Logo", PlaySceneIndex(kSongCount) + 1};
inline constexpr SceneRow kTitleScene{SceneKind::Title, "Title", kLogoScene.buildIndex + 1};
inline constexpr SceneRow kCreditsScene{SceneKind::Credits, "Credits", kTitleScene.buildIndex + 1};
// Off the game's road (the command line's --scene UtilityDemo), at an index of its own.
inline constexpr SceneRow kUtilityDemoScene{SceneKind::UtilityDemo, "UtilityDemo", 20};

// The whole table, in build order.
inline constexpr auto kScenes = [] {
    std::array<SceneRow, kSongCount + 5> rows{};
    size_t n = 0;
    rows[n++] = kLoadingScene;
    for (int q = 1; q <= kSongCount; ++q) rows[n++] = PlayScene(q);
    rows[n++] = kLogoScene;
    rows[n++] = kTitleScene;
    rows[n++] = kCreditsScene;
    rows[n++] = kUtilityDemoScene;
    return rows;
}();

// The song a build index plays, or 0 when it is no play scene.
constexpr int SongOfBuildIndex(int buildIndex) {
    for (const SceneRow& s : kScenes)
        if (s.buildIndex == buildIndex) return s.song;
    return 0;
}

namespace detail {
constexpr bool ScenesAreDistinct() {
    for (size_t i = 0; i < kScenes.size(); ++i)
        for (size_t j = i + 1; j < kScenes.size(); ++j)
            if (kScenes[i].name == kScenes[j].name ||
                kScenes[i].buildIndex == kScenes[j].buildIndex)
                return false;
    return true;
}
}  // namespace detail
static_assert(detail::ScenesAreDistinct(), "two scenes share a name or a build index");
static_assert(kSongCount < 1000, "a play scene's name is \"Song\" and its number");

}  // namespace game
