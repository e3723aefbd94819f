#pragma once
// What an audio file of the player's own is, before anything is decoded: whether it opens as
// a song at all (and if not, why, in words a player can act on), its title and artist from
// its tags, its length, and a hash of its content that names it whatever it is called.
#include <cstdint>
#include <string>

namespace platform::media {

struct SongFileInfo {
    bool playable = false;
    // Why the file cannot be played, when it cannot; the caller words it for the player.
    enum class Problem { None, Unreadable, NotSound, Silent } problem = Problem::None;
    std::string systemReason;  // the system's words for Unreadable ("Permission denied")
    std::string title;         // from the tags; empty when the file has none
    std::string artist;        // the same
    double seconds = 0.0;
};

// Opens the file's header (not its body) and reads its tags: libsndfile's for WAV, FLAC and
// Ogg, ID3 and the rest through TagLib for MP3 and Opus, or where libsndfile found none.
SongFileInfo ReadSongFile(const std::string& path);

// A 64-bit FNV-1a hash of the file's bytes as 16 hex digits; empty when it cannot be read.
std::string ContentHash(const std::string& path);

// Whether the file name ends in one of the song endings the game lists (.mp3, .ogg, .oga,
// .flac, .wav, .opus; any case).
bool HasSongExtension(const std::string& path);

}  // namespace platform::media
