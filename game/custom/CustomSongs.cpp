/*
 * Lists the player's songs, measures them and plays the chosen one in place of a theme's music. A
 * Begin call fills a Scan or Job and, where there is work, starts a worker that touches only that
 * object and files; the caller polls the matching Ready call, which joins the worker, takes the
 * result and drops the object. Activate takes an entry with its look and leaves the clip to
 * FrameUpdate, which loads it and puts it on the music source. The content hash ties a song to its
 * kept measure, resume time and best score.
 */
#include "game/custom/CustomSongs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/media/SongAnalyser.h"
#include "platform/media/SongFile.h"
#include "platform/store/PlayerPrefs.h"
#include "utility/audio/MusicPicker.h"

namespace game {

namespace fs = std::filesystem;
using namespace platform;

namespace {

float Clamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

int64_t NowFrame() {
    return Engine::Instance().frame();
}

// Written whole or not at all: a kept measure is never half a file.
bool WriteWhole(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces an old file in one step.
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Flushing before the second check brings out a late failure, such as a full disk, while
        // the target is still untouched.
        out.flush();
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

// A file that cannot be opened reads as empty text, which callers take as no index rows or no kept
// measure.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Hashing a whole library at every start would read every byte of it: a file whose size and
// time have not changed keeps the hash it had, from the index kept beside the measures.
struct HashIndex {
    struct Row {
        uintmax_t size = 0;
        int64_t mtime = 0;
        std::string hash;
    };
    std::map<std::string, Row> rows;
    // Set when a row is added or replaced, so a scan that finds nothing new leaves the index file
    // alone.
    bool changed = false;

    static fs::path File(const std::string& folder) { return fs::path(folder) / "files.txt"; }
    void Load(const std::string& folder) {
        if (folder.empty()) return;
        std::istringstream in(ReadWhole(File(folder)));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream l(line);
            Row r;
            std::string path;
            // A row is hash, size, time, path. A damaged one is skipped, which only costs hashing
            // that file again.
            if (!(l >> r.hash >> r.size >> r.mtime) || r.hash.size() != 16) continue;
            // Takes the single space before the path; getline then keeps the rest whole, spaces
            // included.
            l.get();
            std::getline(l, path);
            if (!path.empty()) rows[path] = r;
        }
    }
    void Save(const std::string& folder) {
        if (folder.empty() || !changed) return;
        std::string text;
        for (const auto& [path, r] : rows)
            text += r.hash + " " + std::to_string(r.size) + " " + std::to_string(r.mtime) + " " +
                    path + "\n";
        WriteWhole(File(folder), text);
    }
    // Gives the stored hash when size and time both match, else reads the file and stores a new
    // row. An empty result means the file could not be examined or hashed; no row is stored, so
    // the next call tries again.
    std::string HashOf(const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return {};
        // Nanoseconds, so that two writes within one second can be told apart: 5 s and 20 ns give
        // 5000000020.
        const int64_t mtime =
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        auto it = rows.find(path);
        if (it != rows.end() && it->second.size == static_cast<uintmax_t>(st.st_size) &&
            it->second.mtime == mtime)
            return it->second.hash;
        std::string hash = media::ContentHash(path);
        if (hash.empty()) return {};
        rows[path] = {static_cast<uintmax_t>(st.st_size), mtime, hash};
        changed = true;
        return hash;
    }
};

// A problem as the worker notes it ("key" or "key\nthe system's words") in the player's language.
void Word(CustomSongEntry& e) {
    if (e.problem.rfind("MyMusic.", 0) != 0) return;
    const size_t nl = e.problem.find('\n');
    std::string text = AssetHolder::GetTextValue(e.problem.substr(0, nl));
    // "MyMusic.Unreadable\nNo such file" becomes the text for the key followed by " (No such
    // file)".
    if (nl != std::string::npos) text += " (" + e.problem.substr(nl + 1) + ")";
    e.problem = text;
}

CustomSongEntry Describe(const std::string& path, HashIndex& index) {
    CustomSongEntry e;
    e.path = path;
    e.fileName = fs::path(path).filename().string();
    const media::SongFileInfo info = media::ReadSongFile(path);
    e.playable = info.playable;
    // Worded later, on the main thread, where the texts are read.
    switch (info.problem) {
        case media::SongFileInfo::Problem::None:
            break;
        case media::SongFileInfo::Problem::Unreadable:
            e.problem = "MyMusic.Unreadable\n" + info.systemReason;
            break;
        case media::SongFileInfo::Problem::NotSound:
            e.problem = "MyMusic.NotSound";
            break;
        case media::SongFileInfo::Problem::Silent:
            e.problem = "MyMusic.Silent";
            break;
    }
    e.title = info.title;
    e.artist = info.artist;
    if (e.playable) e.hash = index.HashOf(path);
    // Measure, resume time and score are all stored under the hash, so a song without one cannot
    // be offered even if its sound was readable.
    if (e.playable && e.hash.empty()) {
        e.playable = false;
        e.problem = "MyMusic.Unreadable";
    }
    return e;
}

// Folders are walked this deep (artist / album / disc) and no further; a folder holding more
// songs than this lists the first of them in name order.
constexpr int kMaxDepth = 4;
constexpr size_t kMaxFiles = 2000;

// Depth 0 is the listed folder itself, so folders at depths 0 to 3 are read. The same `out` goes
// down the recursion, which makes the file cap count the whole walk.
void Collect(const fs::path& folder, int depth, std::vector<std::string>& out) {
    std::error_code ec;
    std::vector<fs::directory_entry> children;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        children.push_back(*it);
    // The file system gives no fixed order; sorting decides which songs fall within the cap and
    // keeps the list the same between runs.
    std::sort(children.begin(), children.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) {
                  return a.path() < b.path();
              });
    for (const fs::directory_entry& c : children) {
        if (out.size() >= kMaxFiles) return;
        std::error_code e2;
        if (c.is_directory(e2)) {
            // Linked folders are not entered, so a link back to a parent cannot send the walk
            // round in circles.
            if (depth + 1 < kMaxDepth && !c.is_symlink(e2)) Collect(c.path(), depth + 1, out);
            continue;
        }
        // A link to a file that is not there is listed too: the player should hear why.
        if (media::HasSongExtension(c.path().string())) out.push_back(c.path().string());
    }
}

}  // namespace

// ---------------------------------------------------------------- the look

void CustomSongLook::DeriveFromMeasure() {
    // Warmth: bass-heavy and dark songs to red and orange, bright ones to blue and cyan.
    const double darkness =
        1.0 - std::clamp((std::log2(std::max(centroid, 1.0)) - std::log2(400.0)) /
                             (std::log2(4000.0) - std::log2(400.0)),
                         0.0, 1.0);
    // A centroid of 400 or less gives darkness 1, 4000 or more gives 0. With darkness 1, bass 0.5
    // and treble 0.2, warmth is 0.5 + 0.5 * 0.8 = 0.9, and the hue is 220 - 184.5 = 35.5.
    const float warmth =
        Clamp01(0.5 * darkness + 0.5 * std::clamp(0.5 + (bass - treble), 0.0, 1.0));
    // From a cool 220 degrees down to a warm 15.
    hue = 220.0f - 205.0f * warmth;
    // Slow, middling and fast songs take three themes each, by warmth.
    const int pace = tempo <= 0.0 ? 1 : tempo < 100.0 ? 0 : tempo < 135.0 ? 1 : 2;
    // Pace and shade each run from 0 to 2, which keeps the theme within 1 to 9. Tempo 128 with
    // warmth 0.9 gives pace 1 and shade 2, so theme 1 + 3 + 2 = 6. An unknown tempo counts as
    // middling.
    const int shade = warmth < 0.34f ? 0 : warmth < 0.67f ? 1 : 2;
    theme = 1 + 3 * pace + shade;
    // The cycle steps on each point; a faster song steps further, within half to twice.
    cycleScale = tempo > 0.0 ? std::clamp(static_cast<float>(tempo / 120.0), 0.5f, 2.0f) : 1.0f;
    // The decibel difference becomes an amplitude factor: loudness -8 is 6 dB too loud and gives
    // about 0.5. A nearly silent song starts from 1 instead of a huge boost.
    const double db = CustomSongs::kGameSongLoudness - loudness;
    gain = loudness <= -69.0 ? 1.0f : static_cast<float>(std::pow(10.0, db / 20.0));
    // Never past the source's full volume: the limiter guards the output, not the music.
    gain = std::clamp(gain, 0.05f, 1.0f / Music::kSourceVolume);
}

// Only the measure is written. Theme, hue, cycle and gain are worked out again on reading, so new
// rules for them reach kept songs without a new kVersion.
std::string CustomSongLook::Serialise() const {
    std::ostringstream o;
    // Nine significant digits bring each float beat back exactly.
    o.precision(9);
    o << "pulsehop-song-measure " << kVersion << "\n"
      << "seconds " << seconds << "\nloudness " << loudness << "\ntempo " << tempo << "\nbass "
      << bass << "\nmid " << mid << "\ntreble " << treble << "\ncentroid " << centroid << "\nbeats "
      << beats.size();
    for (float b : beats) o << " " << b;
    o << "\n";
    return o.str();
}

// Accepts the keys in any order but refuses an unknown key, a value that is not finite or another
// version. The song is then simply measured afresh.
std::optional<CustomSongLook> CustomSongLook::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string magic;
    int version = 0;
    if (!(in >> magic >> version) || magic != "pulsehop-song-measure" || version != kVersion)
        return std::nullopt;
    CustomSongLook l;
    std::map<std::string, double*> fields{{"seconds", &l.seconds},  {"loudness", &l.loudness},
                                          {"tempo", &l.tempo},      {"bass", &l.bass},
                                          {"mid", &l.mid},          {"treble", &l.treble},
                                          {"centroid", &l.centroid}};
    std::string key;
    std::set<std::string> seen;
    while (in >> key) {
        if (key == "beats") {
            size_t n = 0;
            // Checked before the resize, so a damaged count cannot ask for a huge block of memory.
            if (!(in >> n) || n > 200000) return std::nullopt;
            l.beats.resize(n);
            for (float& b : l.beats)
                if (!(in >> b) || !std::isfinite(b)) return std::nullopt;
        } else if (auto it = fields.find(key); it != fields.end()) {
            if (!(in >> *it->second) || !std::isfinite(*it->second)) return std::nullopt;
        } else {
            return std::nullopt;
        }
        seen.insert(key);
    }
    // Seven fields and the beats make eight different keys; a file cut off between two keys fails
    // here.
    if (seen.size() != fields.size() + 1) return std::nullopt;
    l.DeriveFromMeasure();
    return l;
}

// ---------------------------------------------------------------- the list

struct CustomSongs::Scan {
    std::thread worker;
    // The worker sets this last. Until then `result` belongs to the worker and must not be read.
    std::atomic<bool> finished{false};
    std::vector<CustomSongEntry> result;
    int64_t askedFrame = 0;
    // The worker writes through a raw pointer to this object, so it has to end before the members
    // go.
    ~Scan() {
        if (worker.joinable()) worker.join();
    }
};

// Empty when there is no data path; the index and the measures are then neither read nor written.
std::string CustomSongs::CacheFolder() {
    const std::string& data = Application::persistentDataPath;
    return data.empty() ? std::string() : (fs::path(data) / "custom-songs").string();
}

void CustomSongs::BeginScan() {
    if (scan_ && !scan_->finished) return;  // one at a time; the running one sees the same folders
    auto scan = std::make_shared<Scan>();
    scan->askedFrame = NowFrame();
    // Copies, so the lists may change while the worker walks its own.
    std::vector<std::string> files = extraFiles;
    std::vector<std::string> dirs = folders;
    const std::string cache = CacheFolder();
    Scan* raw = scan.get();
    scan->worker = std::thread([raw, files, dirs, cache] {
        std::vector<std::string> paths;
        std::set<std::string> seen;
        // Compares absolute, normalised paths: "music/../music/a.ogg" and "music/a.ogg" are listed
        // once, where first met. The single files go in ahead of the folders' songs.
        auto add = [&](const std::string& p) {
            std::error_code ec;
            fs::path abs = fs::absolute(p, ec);
            const std::string key = (ec ? fs::path(p) : abs.lexically_normal()).string();
            if (seen.insert(key).second) paths.push_back(key);
        };
        for (const std::string& f : files) add(f);
        for (const std::string& d : dirs) {
            std::vector<std::string> found;
            Collect(d, 0, found);
            for (const std::string& f : found) add(f);
        }
        HashIndex index;
        index.Load(cache);
        for (const std::string& p : paths) raw->result.push_back(Describe(p, index));
        index.Save(cache);
        raw->finished = true;
    });
    scan_ = std::move(scan);
}

// With no scan under way this is true and `entries` stands as it was.
bool CustomSongs::ScanReady() {
    if (!scan_) return true;
    if (repeatable) {
        // The result is never taken in the frame of the ask. After that the join waits as long as
        // the worker needs, so the machine's speed does not decide the frame.
        if (NowFrame() < scan_->askedFrame + 1) return false;
        if (scan_->worker.joinable()) scan_->worker.join();
    } else if (!scan_->finished) {
        return false;
    }
    if (scan_->worker.joinable()) scan_->worker.join();
    entries = std::move(scan_->result);
    for (CustomSongEntry& e : entries) Word(e);
    scan_.reset();
    return true;
}

// Reads and, if need be, hashes on the calling thread, so a large file holds the caller up. It
// shares the scan's index, which spares a later scan the hashing.
CustomSongEntry CustomSongs::DescribeFile(const std::string& path) {
    HashIndex index;
    index.Load(CacheFolder());
    CustomSongEntry e = Describe(path, index);
    index.Save(CacheFolder());
    Word(e);
    return e;
}

void CustomSongs::AddFile(const std::string& path) {
    // A path already given moves to the front instead of standing there twice.
    extraFiles.erase(std::remove(extraFiles.begin(), extraFiles.end(), path), extraFiles.end());
    extraFiles.insert(extraFiles.begin(), path);
    BeginScan();
}

// ---------------------------------------------------------------- the measure

struct CustomSongs::Job {
    CustomSongEntry entry;
    std::thread worker;
    std::atomic<float> progress{0.0f};
    std::atomic<bool> finished{false};
    std::atomic<bool> cancel{false};
    std::optional<CustomSongLook> look;
    std::string error;
    int64_t askedFrame = 0;
    // True when the look came from the cache: there is no worker, no fixed wait and nothing to
    // write back.
    bool kept = false;
    ~Job() {
        // Raised before the join so that an abandoned analysis can stop early instead of running
        // to its end.
        cancel = true;
        if (worker.joinable()) worker.join();
    }
};

std::optional<CustomSongLook> CustomSongs::Kept(const std::string& hash) {
    const std::string folder = CacheFolder();
    if (folder.empty() || hash.empty()) return std::nullopt;
    return CustomSongLook::Parse(ReadWhole(fs::path(folder) / (hash + ".measure")));
}

namespace {
// Serves both the worker and MeasureNow, which passes null for progress and cancel. On failure
// `look` is left as it was.
bool Measure(const std::string& path, CustomSongLook& look, std::string& error,
             std::atomic<float>* progress, const std::atomic<bool>* cancel) {
    media::SongMeasure m;
    if (!media::AnalyseSong(
            path, m, error,
            [progress](float p) {
                if (progress) progress->store(p);
            },
            cancel))
        return false;
    look = CustomSongLook{};
    // Fills the base part only; the derived values stay at their defaults until the next call.
    static_cast<media::SongMeasure&>(look) = std::move(m);
    look.DeriveFromMeasure();
    return true;
}

// A failed write is reported and nothing more: the look in hand is still good, and the song is
// measured again another time.
void Keep(const std::string& hash, const CustomSongLook& look) {
    const std::string folder = CustomSongs::CacheFolder();
    if (folder.empty() || hash.empty()) return;
    if (!WriteWhole(fs::path(folder) / (hash + ".measure"), look.Serialise()))
        std::fprintf(stderr, "pulsehop: the measure of a song could not be kept in %s\n",
                     folder.c_str());
}
}  // namespace

bool CustomSongs::BeginMeasure(const CustomSongEntry& entry) {
    if (!entry.playable) return false;
    auto job = std::make_shared<Job>();
    job->entry = entry;
    job->askedFrame = NowFrame();
    if (auto kept = Kept(entry.hash)) {
        job->look = std::move(kept);
        job->kept = true;
        job->progress = 1.0f;
        job->finished = true;
    } else {
        Job* raw = job.get();
        job->worker = std::thread([raw] {
            CustomSongLook look;
            if (Measure(raw->entry.path, look, raw->error, &raw->progress, &raw->cancel))
                raw->look = std::move(look);
            raw->finished = true;
        });
    }
    // Replacing an unfinished job destroys it, which cancels its worker and waits for it here.
    job_ = std::move(job);
    return true;
}

float CustomSongs::MeasureProgress() {
    if (!job_) return 0.0f;
    float p = job_->progress.load();
    // Headless, what is shown follows the frames, not the worker's speed on this machine.
    if (repeatable && !job_->kept)
        p = std::min(1.0f, static_cast<float>(NowFrame() - job_->askedFrame) / kRepeatableFrames);
    return p;
}

// Hands the result over once, then drops the job. When repeatable, a measure asked for at frame
// 100 shows progress 0.5 at frame 115 and is taken from frame 130, waiting for a slower worker.
bool CustomSongs::MeasureReady(std::optional<CustomSongLook>& look, std::string& error) {
    if (!job_) return false;
    if (repeatable && !job_->kept) {
        if (NowFrame() < job_->askedFrame + kRepeatableFrames) return false;
        if (job_->worker.joinable()) job_->worker.join();
    } else if (!job_->finished) {
        return false;
    }
    if (job_->worker.joinable()) job_->worker.join();
    look = job_->look;
    error = job_->error;
    // Stored on taking, not by the worker, so a job dropped before that leaves no file and is not
    // counted.
    if (look && !job_->kept) {
        Keep(job_->entry.hash, *look);
        ++measuredThisSession;
    }
    job_.reset();
    return true;
}

bool CustomSongs::MeasureNow(const CustomSongEntry& entry, CustomSongLook& look,
                             std::string& error) {
    if (!entry.playable) {
        error = entry.problem;
        return false;
    }
    if (auto kept = Kept(entry.hash)) {
        look = *kept;
        return true;
    }
    if (!Measure(entry.path, look, error, nullptr, nullptr)) return false;
    Keep(entry.hash, look);
    ++measuredThisSession;
    return true;
}

// ---------------------------------------------------------------- the chosen song

void CustomSongs::Activate(const CustomSongEntry& entry, const CustomSongLook& look) {
    // Judged before `active` is overwritten. The same song with its clip in place plays on; one
    // still loading is loaded anew.
    const bool same = active && active->entry.hash == entry.hash && clip;
    active = Active{entry, look};
    if (Music* m = Music::player) m->que = look.theme;
    if (onChosen) onChosen(*active);
    if (same) return;
    clip = nullptr;
    pending_ = nullptr;
    clipError.clear();
    loading_ = false;
    // Outdates a load still under way: its callback compares this number and discards the clip.
    ++generation_;
}

void CustomSongs::Deactivate() {
    if (!active) return;
    active.reset();
    clip = nullptr;
    pending_ = nullptr;
    loading_ = false;
    ++generation_;
    // FrameUpdate scales the volume by the song's gain; the theme's music needs the plain level
    // back.
    if (Music* m = Music::player)
        if (AudioSource* s = m->audioSoruce) s->volume = Music::kSourceVolume;
}

Clip CustomSongs::MusicFor(const Clip& themeMusic) {
    return active && clip ? clip : themeMusic;
}

// Works on the caller's values: the angle is replaced but the step is multiplied, so a second call
// on the same values would scale it twice.
void CustomSongs::TintTheme(int theme, float& colorAngle, float& cycleStep) {
    if (!active || active->look.theme != theme) return;
    colorAngle = active->look.hue;
    cycleStep *= active->look.cycleScale;
}

bool CustomSongs::BeatBetween(float from, float to) {
    if (!active || !(to > from) || to - from > 1.0f) return false;  // a seek or a loop is no beat
    const auto& b = active->look.beats;
    // Needs the beats in ascending order. With beats at 0.5 and 1.0, (0.98, 1.0] holds one and
    // (1.0, 1.02] none, so adjoining spans count a beat once.
    auto it = std::upper_bound(b.begin(), b.end(), from);
    return it != b.end() && *it <= to;
}

float CustomSongs::ResumeTime() {
    if (!active) return 0.0f;
    auto it = resume_.find(active->entry.hash);
    return it == resume_.end() ? 0.0f : it->second;
}

void CustomSongs::StoreResumeTime(float seconds) {
    if (active) resume_[active->entry.hash] = seconds;
}

int CustomSongs::BestOf(const std::string& hash) {
    return hash.empty() ? 0 : std::max(0, PlayerPrefs::GetInt(BestKey(hash), 0));
}

void CustomSongs::RecordScore(int score) {
    if (!active || active->entry.hash.empty()) return;
    // Only a strictly higher score is written; as an absent record reads as 0, a score of 0 stores
    // nothing.
    if (score > BestOf(active->entry.hash)) PlayerPrefs::SetInt(BestKey(active->entry.hash), score);
}

void CustomSongs::FrameUpdate() {
    if (!active) return;
    // Loads once per choice: not while a clip is in place, waiting or on its way, and not after a
    // failure, which would otherwise be retried every frame.
    if (!clip && !pending_ && !loading_ && clipError.empty()) {
        loading_ = true;
        const uint64_t generation = generation_;
        const std::string path = active->entry.path;
        QuokilGames::MusicPicker::LoadMusic(path, [generation, path](std::shared_ptr<AudioClip> c) {
            if (generation != generation_) return;  // another song was chosen meanwhile
            loading_ = false;
            if (!c) {
                clipError = path + " could not be decoded as a song";
                std::fprintf(stderr, "pulsehop: %s; the theme's own song plays\n",
                             clipError.c_str());
                return;
            }
            pending_ = std::move(c);
        });
    }
    if (pending_) {
        const int64_t frame = NowFrame();
        // The clip stays in `pending_` meanwhile, which also keeps the check above from loading it
        // again.
        if (holdClipUntil && frame < *holdClipUntil) return;
        clip = std::move(pending_);
        pending_ = nullptr;
        clipArrivedFrame = frame;
        ++clipArrivals;
    }
    if (!clip) return;
    Music* music = Music::player;
    AudioSource* source = music ? music->audioSoruce.get() : nullptr;
    if (!source) return;
    // Set every frame, even when the clip is already on, so the gain holds if the volume was
    // changed elsewhere.
    source->volume = Music::kSourceVolume * active->look.gain;
    if (source->clip() == clip) return;
    // Read before the swap, so a stopped source gets the clip without being started. The time
    // follows SetClip because the resume position belongs to the new clip.
    const bool playing = source->isPlaying();
    source->SetClip(clip);
    source->SetTime(ResumeTime());
    if (playing) source->Play();
}

void CustomSongs::Reset() {
    // Dropping the job and the scan waits for their workers, so neither outlives the reset.
    job_.reset();
    scan_.reset();
    entries.clear();
    extraFiles.clear();
    folders.clear();
    active.reset();
    clip = nullptr;
    pending_ = nullptr;
    loading_ = false;
    clipError.clear();
    holdClipUntil.reset();
    clipArrivedFrame.reset();
    resume_.clear();
    measuredThisSession = 0;
    clipArrivals = 0;
    scriptedChoices = false;
    onChosen = {};
    // Counts on instead of returning to 0, as a reused number could let an old load's callback
    // pass for a current one.
    ++generation_;
}

}  // namespace game
