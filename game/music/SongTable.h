#pragma once
// The game's own songs, one row each, in song-number order: song q is row q - 1. What a song
// sounds and looks like is data (its score in assets/songs, its theme in themes.json, its cover
// in the covers' atlas, its unlock line in the voice lines); this table is what the code knows
// of the songs, and a test checks that data against it. Song q is unlocked by trophy q - 1
// (the trophy table has a row for each song) and plays in the scene of build index q.
#include <array>
#include <string_view>

namespace game {

struct SongRow {
    // The song's name in the asset data: its score's file name, its theme's and its cover's.
    std::string_view id;
};

inline constexpr std::array kSongs = {
    SongRow{"first_light"},       // 1
    SongRow{"level_one"},         // 2
    SongRow{"who_you_are"},       // 3
    SongRow{"apocalypse"},        // 4
    SongRow{"honesty_and_time"},  // 5
    SongRow{"doesnt_matter"},     // 6
    SongRow{"stardrive"},         // 7
    SongRow{"legend"},            // 8
    SongRow{"level_four"},        // 9
};

inline constexpr int kSongCount = static_cast<int>(kSongs.size());

// The music player's lists by song number (titles, creators, covers; the title's unlock
// voices) leave entry 0 and two past the last song empty: three more entries than songs.
inline constexpr int kSongListLength = kSongCount + 3;

constexpr bool IsSongNumber(int q) {
    return q >= 1 && q <= kSongCount;
}

}  // namespace game
