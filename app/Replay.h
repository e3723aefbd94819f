#pragma once
// Recordings: --record writes everything that decides a run (its settings, the store it
// started from, the input by frame, a window run's frame times, the wall clock readings and
// network reachability it used, when a custom song arrived); --replay plays one back, so the
// replay repeats the run exactly on any machine without touching the player's progress.
//
// File format (text, one record per line; strings are %-escaped, a lone % is empty):
//   pulsehop-replay 2
//   version <game version>
//   seed <n>
//   fps <n>
//   scene <name|index>               as given to --scene; a lone % is the first scene
//   lang <code>
//   size <width> <height>
//   song <content hash> <path>        only with a custom song
//   clock <utc seconds>               the wall clock at the start
//   store <n>                         then n lines: pref <i|f|s> <key> <value>
//   <frame> <type> <x> <y> <key>      type: down move up cancel keydown keyup
//   dt <frame> <seconds>              a window run's real frame time (headless runs use 1/fps)
//   wall <frame> <utc seconds>        the wall clock as frame <frame> read it
//   net <frame> <0|1|2>               reachability from frame <frame> on
//   song-arrives <frame>              a custom song was put on in this frame (one line for each
//                                     song put on, in order)
//   choose <frame> <hash> <path>      the player chose their own song <path> (its content
//                                     hashing to <hash>) from the title's list in this frame
//   best <song> <score> <frame>       a best run: its song, score and first frame
//   frames <n>                        the length of the recorded run, last
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/WallClock.h"
#include "platform/store/PlayerPrefs.h"

namespace app {

// The game's version, as recordings name it.
const char* GameVersion();

// FNV-1a of a file's bytes as 16 hex digits, or empty when it cannot be read.
std::string FileHash(const std::string& path);

// Writes `text` to `path` so that a crash leaves either the old file or the new one whole.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

struct RecordingHeader {
    std::string version = GameVersion();
    uint64_t seed = 0;
    int fps = 40;
    std::string scene;
    std::string lang;
    int width = 540;
    int height = 960;
    std::string songPath;  // empty: the game's own songs
    std::string songHash;
    double startUtc = platform::WallClock::kVirtualStart;
    std::vector<platform::PlayerPrefs::Entry> store;
};

class ReplayRecorder : public platform::WallClockObserver {
  public:
    // To a file, written as the run goes (a run cut short still leaves its input so far).
    bool Open(const std::string& path, const RecordingHeader& header, std::string& error);
    // Also (or only) to memory, for a caller that decides later what to keep (text()).
    void OpenInMemory(const RecordingHeader& header);
    bool isOpen() const { return !outs_.empty(); }
    // Called by the engine's input observer with the events applied to `frame`.
    void Record(int64_t frame, const std::vector<platform::InputEvent>& events);
    void RecordFrameTime(int64_t frame, double dt);
    void RecordSongArrival(int64_t frame);
    void RecordChoice(int64_t frame, const std::string& hash, const std::string& path);
    void OnReading(int64_t frame, double utcSeconds) override;
    void OnReachability(int64_t frame, platform::NetworkReachability r) override;
    void Close(int64_t frames);
    // What memory holds so far.
    std::string text() const { return memory_.str(); }

  private:
    template <class F>
    void Each(F write) {
        for (std::ostream* o : outs_) write(*o);
    }
    std::vector<std::ostream*> outs_;
    std::ofstream file_;
    std::ostringstream memory_;
};

class ReplayPlayer : public platform::WallClockScript {
  public:
    // Longest run a recording may name (the --frames limit) and most store entries.
    static constexpr int64_t kMaxFrames = 2000000000;
    static constexpr int64_t kMaxStoreEntries = 100000;

    bool Load(const std::string& path, std::string& error);
    bool Parse(std::istream& in, const std::string& name, std::string& error);
    const RecordingHeader& header() const { return header_; }
    uint64_t seed() const { return header_.seed; }
    int fps() const { return header_.fps; }
    // Queues the events recorded for `frame` (call before the engine steps that frame).
    void Feed(int64_t frame);
    bool finished() const { return next_ >= events_.size(); }
    // Frames the recorded run lasted (0 when the recording was cut short).
    int64_t frames() const { return frames_; }
    std::optional<int64_t> songArrival() const {
        return songArrivals_.empty() ? std::nullopt : std::optional<int64_t>(songArrivals_.front());
    }
    // Every frame a custom song was put on in, in order.
    const std::vector<int64_t>& songArrivals() const { return songArrivals_; }
    struct Choice {
        int64_t frame = 0;
        std::string hash, path;
    };
    // The songs of the player's own chosen from the title's list, in order.
    const std::vector<Choice>& choices() const { return choices_; }
    struct Best {
        int song = 0;
        int score = 0;
        int64_t fromFrame = 0;
    };
    // Set when the recording is a song's best run.
    std::optional<Best> best() const { return best_; }

    std::optional<double> FrameTime(int64_t frame) const override;
    std::optional<double> Reading(int64_t frame) const override;
    std::optional<platform::NetworkReachability> Reachability(int64_t frame) const override;

  private:
    struct Entry {
        int64_t frame;
        platform::InputEvent event;
    };
    RecordingHeader header_;
    std::vector<Entry> events_;
    std::map<int64_t, double> dts_;  // by frame; empty for headless recordings
    std::map<int64_t, double> readings_;
    std::map<int64_t, platform::NetworkReachability> reachability_;
    std::vector<int64_t> songArrivals_;
    std::vector<Choice> choices_;
    std::optional<Best> best_;
    size_t next_ = 0;
    int64_t frames_ = 0;
};

}  // namespace app
