#pragma once
// The player's own songs: the list found in their music folders (and files dropped on the
// window), each song's measure kept in the data folder by the file's content hash, and the
// song now chosen, whose run plays in one of the nine play scenes with that theme tinted to
// the song, the song's own music at the game's level, and a best score of its own.
//
// Slow work (reading a folder's files and hashing them, measuring a song) runs on a worker.
// A headless run takes the result at a fixed frame after the ask, waiting for it if need be,
// so a seeded run repeats; a window takes it when it is ready.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/media/SongAnalyser.h"

namespace game {

struct CustomSongEntry {
    std::string path;  // absolute
    std::string fileName;
    std::string title;   // from the tags, else empty
    std::string artist;  // the same
    std::string hash;    // of the content; empty when it cannot be read
    bool playable = false;
    std::string problem;  // why not, when not playable

    // What the list and the card call it: the tag's title, else the file's name.
    std::string Name() const { return title.empty() ? fileName : title; }
};

// What a song looks and sounds like in the game: its measure, and what is worked out once
// from it.
struct CustomSongLook : platform::media::SongMeasure {
    static constexpr int kVersion = 2;  // 2: beats without onsets under them are dropped
    int theme = 1;                      // 1..9
    float hue = 0.0f;                   // degrees: where the colour cycle starts
    float cycleScale = 1.0f;            // times the theme's step of the colour cycle per point
    float gain = 1.0f;                  // music volume that brings the song to the game's level

    // Warm hues for bass-heavy songs, cool ones for bright songs; the theme from tempo and
    // warmth; the cycle's speed from tempo; the gain from the loudness.
    void DeriveFromMeasure();
    std::string Serialise() const;
    static std::optional<CustomSongLook> Parse(const std::string& text);
};

class CustomSongs {
  public:
    // The integrated loudness the game's own nine songs are mastered to (the asset build's
    // setting; the music tests measure them by the same code); a custom song is brought to it.
    static constexpr double kGameSongLoudness = -14.0;

    // Folders to list, in order (the player's music folder first, then --music-dir ones).
    static inline std::vector<std::string> folders;
    // Files given one by one (dropped on the window, --song), listed after the folders'.
    static inline std::vector<std::string> extraFiles;
    // Whether results are taken at a fixed frame (headless) or when ready (a window).
    static inline bool repeatable = true;
    static constexpr int kRepeatableFrames = 30;

    // --- the list
    static void BeginScan();
    // True once the latest scan's list is in `entries`.
    static bool ScanReady();
    static inline std::vector<CustomSongEntry> entries;
    // Reads one file as the list does (tags, hash, whether it plays).
    static CustomSongEntry DescribeFile(const std::string& path);
    // A file dropped on the window: listed from now on (first, so it is seen) and rescanned.
    static void AddFile(const std::string& path);

    // --- the measure
    // Starts measuring the entry (or takes the kept measure at once); false when it is not
    // playable. Poll MeasureReady().
    static bool BeginMeasure(const CustomSongEntry& entry);
    static bool Measuring() { return job_ != nullptr; }
    static float MeasureProgress();
    // The finished measure, once: after a true return `look` or `error` is set.
    static bool MeasureReady(std::optional<CustomSongLook>& look, std::string& error);
    // Measures now, on this thread, for the command line; false with `error`.
    static bool MeasureNow(const CustomSongEntry& entry, CustomSongLook& look, std::string& error);
    // The measure kept for a hash in the data folder, if any, and how many were measured
    // afresh this session (a kept one counts 0).
    static std::optional<CustomSongLook> Kept(const std::string& hash);
    static inline int measuredThisSession = 0;

    // --- the chosen song
    struct Active {
        CustomSongEntry entry;
        CustomSongLook look;
    };
    static inline std::optional<Active> active;
    // Chooses the song: its theme becomes the selected song number, and its clip is loaded
    // through the song loader (it arrives a few frames later).
    static void Activate(const CustomSongEntry& entry, const CustomSongLook& look);
    static void Deactivate();
    // Told of every song chosen (a recording keeps the choice).
    static inline std::function<void(const Active&)> onChosen;
    // A replay makes the recorded choices itself: the list's picks then choose nothing.
    static inline bool scriptedChoices = false;
    // How many clips have been put on so far.
    static inline int clipArrivals = 0;
    static bool IsActive() { return active.has_value(); }
    // The clip, once it has arrived; null before (the theme's own song plays meanwhile).
    static inline Clip clip;
    // A replay puts the song on in the frame the recorded run did; until then a clip that
    // has arrived waits. The frame it was put on, once it was.
    static inline std::optional<int64_t> holdClipUntil;
    static inline std::optional<int64_t> clipArrivedFrame;
    // Why the clip did not load, once it did not (the run plays the theme's song).
    static inline std::string clipError;

    // The song a theme should play: the chosen song's while it is chosen and has arrived.
    static Clip MusicFor(const Clip& themeMusic);
    // Brings a theme's colour settings to the chosen song's tint (when it is that theme).
    static void TintTheme(int theme, float& colorAngle, float& cycleStep);

    // Whether an analysed beat of the chosen song lies in (from, to] seconds of its music.
    static bool BeatBetween(float from, float to);
    // Resume positions, as the nine keep theirs: in memory, by hash.
    static float ResumeTime();
    static void StoreResumeTime(float seconds);

    // --- records
    static std::string BestKey(const std::string& hash) { return "Custom." + hash + ".Score"; }
    static int BestOf(const std::string& hash);
    // At game over of a run on the chosen song: a higher score is kept.
    static void RecordScore(int score);

    // The data folder's sub-folder of kept measures.
    static std::string CacheFolder();

    // Called once a frame by the music player: delivers a clip that has arrived.
    static void FrameUpdate();
    // Drops everything (tests; a new session).
    static void Reset();

  private:
    struct Job;
    static inline std::shared_ptr<Job> job_;
    struct Scan;
    static inline std::shared_ptr<Scan> scan_;
    static inline std::map<std::string, float> resume_;
    static inline Clip pending_;
    static inline bool loading_ = false;
    static inline uint64_t generation_ = 0;
};

}  // namespace game
