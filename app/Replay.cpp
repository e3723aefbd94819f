/*
 * Turns a run into lines of text and such text back into a run. ReplayRecorder writes a header and
 * then one line for each thing that happened, to a file, to memory or to both; ReplayPlayer parses
 * the text into a header, input events and tables keyed by frame. Escape and Exact on the writing
 * side pair with Unescape, ReadInt and ReadDouble on the reading side, so a change to one needs
 * its match in the other. Parsing comes first, then Feed goes before each step, with frame numbers
 * that do not go back.
 */
#include "app/Replay.h"

#include "platform/media/SongFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace app {

using platform::InputEvent;
using platform::KeyCode;
using platform::NetworkReachability;
using platform::PlayerPrefs;

namespace {

// WriteHeader puts these two first and Parse checks them before anything else. A recording with a
// different number is refused whole, so raising kFormat shuts out the recordings made before.
constexpr const char* kMagic = "pulsehop-replay";
constexpr int kFormat = 2;

// These words are part of the file format and must match the table in ParseType.
const char* TypeName(InputEvent::Type t) {
    switch (t) {
        case InputEvent::Type::PointerDown:
            return "down";
        case InputEvent::Type::PointerMove:
            return "move";
        case InputEvent::Type::PointerUp:
            return "up";
        case InputEvent::Type::PointerCancel:
            return "cancel";
        case InputEvent::Type::KeyDown:
            return "keydown";
        case InputEvent::Type::KeyUp:
            return "keyup";
    }
    // Reached only by a value outside the enum. ParseType does not know "?", so a recording
    // holding one would fail to load.
    return "?";
}

// Matches the whole word, case included, and leaves t as it was when nothing matches.
bool ParseType(const std::string& s, InputEvent::Type& t) {
    static const std::pair<const char*, InputEvent::Type> kTypes[] = {
        {"down", InputEvent::Type::PointerDown}, {"move", InputEvent::Type::PointerMove},
        {"up", InputEvent::Type::PointerUp},     {"cancel", InputEvent::Type::PointerCancel},
        {"keydown", InputEvent::Type::KeyDown},  {"keyup", InputEvent::Type::KeyUp}};
    for (auto& [name, type] : kTypes)
        if (s == name) {
            t = type;
            return true;
        }
    return false;
}

// Keys, values and paths may hold spaces, line breaks or nothing at all.
std::string Escape(const std::string& s) {
    // A lone % stands for the empty string, since an empty word would vanish between the spaces of
    // a line. It cannot be mistaken for a real percent sign, which becomes %25.
    if (s.empty()) return "%";
    std::string out;
    // The bytes are taken as unsigned so that those from 0x80 up print as two hex digits; as
    // negative numbers they would overflow the four bytes of buf. "a b%" becomes "a%20b%25".
    for (unsigned char c : s) {
        if (c <= 0x20 || c >= 0x7f || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The reverse of Escape. On false, out may hold the part decoded before the fault.
bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    if (s == "%") return true;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        unsigned v = 0;
        // Both hex digits must be there: in "a%2" the % is at 1 and 1 + 2 reaches the size 3, so
        // it is refused.
        if (i + 2 >= s.size()) return false;
        auto [p, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
        // from_chars stops at the first character that is no hex digit, so "%2G" parses the 2 but
        // ends one short and is refused.
        if (ec != std::errc() || p != s.data() + i + 3) return false;
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// Doubles written so that they read back bit for bit.
std::string Exact(double v) {
    char buf[32];
    // Seventeen significant digits are enough to tell any two doubles apart: 0.1 is written as
    // 0.10000000000000001. The longest result, with sign, point and exponent, fits well within 32
    // bytes.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Takes one word and demands that all of it is a number within lo and hi, so "12x", "+5" and a
// value too big for 64 bits fail. out may already be overwritten when this returns false.
bool ReadInt(std::istream& in, int64_t lo, int64_t hi, int64_t& out) {
    std::string tok;
    if (!(in >> tok)) return false;
    auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), out);
    return ec == std::errc() && p == tok.data() + tok.size() && out >= lo && out <= hi;
}

bool ReadDouble(std::istream& in, double lo, double hi, double& out) {
    std::string tok;
    if (!(in >> tok)) return false;
    auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), out);
    // The range test also turns away "nan" and "inf", which from_chars accepts: a comparison with
    // NaN is false, and infinity lies beyond the finite bounds the callers give.
    return ec == std::errc() && p == tok.data() + tok.size() && out >= lo && out <= hi;
}

// True when only blanks remain. A stream that has already failed also yields no word, so the
// callers test their reads first and this last.
bool AtEnd(std::istream& in) {
    std::string rest;
    return !(in >> rest);
}

}  // namespace

const char* GameVersion() {
    return PULSEHOP_VERSION;
}

std::string FileHash(const std::string& path) {
    // The same hash names a player's own song's records and measure.
    return platform::media::ContentHash(path);
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    // An error here is not reported by itself; if the folder is still missing, the open below
    // fails and gives the reason.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary file sits beside the target because rename cannot cross file systems. The
    // process id keeps two running games from writing into the same one.
    const std::string tmp = path + ".tmp-" + std::to_string(getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // write may take only part of the text or be interrupted by a signal, so the loop goes on from
    // done. Any other failure leaves done short of the size, which the check after the loop
    // catches.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data reaches the disk before the new name does, so a crash never leaves a torn file.
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    // Kept before close, which may change errno, so that the message gives the reason the write or
    // sync failed.
    const int savedErrno = errno;
    ::close(fd);
    // The rename is tried only once the data is complete. On either failure the temporary file is
    // removed and the target keeps its former contents.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : savedErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- recorder

namespace {
void WriteHeader(std::ostream& o, const RecordingHeader& h) {
    // The version line is needed for Parse to accept the text. Strings go through Escape so that
    // each stays one word on its line.
    o << kMagic << ' ' << kFormat << "\nversion " << Escape(h.version) << "\nseed " << h.seed
      << "\nfps " << h.fps << "\nscene " << Escape(h.scene) << "\nlang " << Escape(h.lang)
      << "\nsize " << h.width << ' ' << h.height << '\n';
    if (!h.songPath.empty())
        o << "song " << Escape(h.songHash) << ' ' << Escape(h.songPath) << '\n';
    // The count must equal the number of pref lines that follow, with nothing else between them:
    // Parse refuses both a shortfall and a surplus.
    o << "clock " << Exact(h.startUtc) << "\nstore " << h.store.size() << '\n';
    for (const PlayerPrefs::Entry& e : h.store) {
        // The letter keeps the value's type, so an int 1 and a string "1" come back as what they
        // were. A float is widened to double without loss and so also survives the trip.
        if (auto* i = std::get_if<int>(&e.value))
            o << "pref i " << Escape(e.key) << ' ' << *i << '\n';
        else if (auto* f = std::get_if<float>(&e.value))
            o << "pref f " << Escape(e.key) << ' ' << Exact(*f) << '\n';
        else
            o << "pref s " << Escape(e.key) << ' ' << Escape(std::get<std::string>(e.value))
              << '\n';
    }
}
}  // namespace

bool ReplayRecorder::Open(const std::string& path, const RecordingHeader& header,
                          std::string& error) {
    file_.open(path, std::ios::trunc);
    if (!file_) {
        error = "cannot write the recording " + path;
        return false;
    }
    WriteHeader(file_, header);
    // Added only after the header is written, so no event line can come before it. The pointer is
    // to a member of this object, so an open recorder must not be copied or moved.
    outs_.push_back(&file_);
    return true;
}

void ReplayRecorder::OpenInMemory(const RecordingHeader& header) {
    // Text from an earlier recording is dropped first. The file, if one is open, is left alone and
    // receives the same later lines.
    memory_.str({});
    WriteHeader(memory_, header);
    outs_.push_back(&memory_);
}

// A frame without events writes nothing, and events of one frame keep their order. With no output
// open, this and the other recording calls do nothing.
void ReplayRecorder::Record(int64_t frame, const std::vector<InputEvent>& events) {
    Each([&](std::ostream& o) {
        for (const InputEvent& e : events)
            o << frame << ' ' << TypeName(e.type) << ' ' << e.position.x << ' ' << e.position.y
              << ' ' << static_cast<int>(e.key) << '\n';
    });
}

void ReplayRecorder::RecordFrameTime(int64_t frame, double dt) {
    Each([&](std::ostream& o) { o << "dt " << frame << ' ' << Exact(dt) << '\n'; });
}

void ReplayRecorder::RecordSongArrival(int64_t frame) {
    Each([&](std::ostream& o) { o << "song-arrives " << frame << '\n'; });
}

void ReplayRecorder::RecordChoice(int64_t frame, const std::string& hash, const std::string& path) {
    Each([&](std::ostream& o) {
        o << "choose " << frame << ' ' << Escape(hash) << ' ' << Escape(path) << '\n';
    });
}

void ReplayRecorder::OnReading(int64_t frame, double utcSeconds) {
    Each([&](std::ostream& o) { o << "wall " << frame << ' ' << Exact(utcSeconds) << '\n'; });
}

void ReplayRecorder::OnReachability(int64_t frame, NetworkReachability r) {
    Each([&](std::ostream& o) { o << "net " << frame << ' ' << static_cast<int>(r) << '\n'; });
}

// The frame count goes last because Parse allows nothing but empty lines after it. Emptying outs_
// makes later calls, a second Close included, write nothing, while text() still returns what
// memory holds.
void ReplayRecorder::Close(int64_t frames) {
    Each([&](std::ostream& o) { o << "frames " << frames << '\n'; });
    if (file_.is_open()) file_.close();
    outs_.clear();
}

// ---------------------------------------------------------------- player

bool ReplayPlayer::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the recording " + path;
        return false;
    }
    return Parse(in, path, error);
}

// Starts from a blank player, so nothing of an earlier recording or its playing position remains.
// It stops at the first bad line with "name:line: reason"; what was read until then stays in the
// members, so a player that returned false must not be played.
bool ReplayPlayer::Parse(std::istream& in, const std::string& name, std::string& error) {
    *this = ReplayPlayer{};
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    ++lineNo;
    if (!std::getline(in, line)) return fail("not a pulsehop recording (empty)");
    {
        std::istringstream ls(line);
        std::string magic;
        int64_t format = 0;
        // The format may be any number up to 1000000 here, so that "pulsehop-replay 3" gets the
        // message about formats below and not the one about a foreign file.
        if (!(ls >> magic) || magic != kMagic || !ReadInt(ls, 0, 1000000, format) || !AtEnd(ls))
            return fail("not a pulsehop recording");
        if (format != kFormat)
            return fail("a recording in format " + std::to_string(format) +
                        "; this build plays format " + std::to_string(kFormat));
    }
    bool versionSeen = false;
    // Goes from -1 to the count at the store line, then down to 0. A pref line is accepted only
    // while it is above 0, and any other line only while it is not.
    int64_t storeLeft = -1;  // pref lines still expected; -1 before the store line
    int64_t lastDt = 0;
    int64_t lastFrame = 0;  // the latest frame anything was recorded for
    bool framesSeen = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        if (framesSeen) return fail("nothing may follow the frame count");
        std::istringstream ls(line);
        std::string first;
        ls >> first;
        std::string text;
        int64_t n = 0;
        int64_t at = -1;  // the frame this line speaks of, if any
        if (first == "pref") {
            if (storeLeft <= 0) return fail("more store entries than the store line counts");
            std::string type, key, value;
            if (!(ls >> type >> key >> value) || !AtEnd(ls) || !Unescape(key, text))
                return fail("malformed store entry");
            PlayerPrefs::Entry e{text, 0};
            if (type == "i") {
                // The value gets a stream of its own so that the same whole-word and range checks
                // apply to it.
                std::istringstream vs(value);
                if (!ReadInt(vs, INT32_MIN, INT32_MAX, n)) return fail("malformed store entry");
                e.value = static_cast<int>(n);
            } else if (type == "f") {
                std::istringstream vs(value);
                double d = 0;
                if (!ReadDouble(vs, -3.5e38, 3.5e38, d)) return fail("malformed store entry");
                e.value = static_cast<float>(d);
            } else if (type == "s") {
                if (!Unescape(value, text)) return fail("malformed store entry");
                e.value = text;
            } else {
                return fail("malformed store entry");
            }
            header_.store.push_back(std::move(e));
            --storeLeft;
            continue;
        }
        if (storeLeft > 0) return fail("the store holds fewer entries than its count");
        if (first == "version") {
            if (!(ls >> text) || !AtEnd(ls) || !Unescape(text, header_.version))
                return fail("bad version");
            // Only the very same version text passes.
            if (header_.version != GameVersion())
                return fail("recorded by pulsehop " + header_.version + "; this is pulsehop " +
                            GameVersion());
            versionSeen = true;
        } else if (first == "seed") {
            std::string tok;
            if (!(ls >> tok) || !AtEnd(ls)) return fail("bad seed");
            // Read straight into the unsigned field, since ReadInt is signed and would refuse
            // seeds from 2^63 up.
            auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), header_.seed);
            if (ec != std::errc() || p != tok.data() + tok.size()) return fail("bad seed");
        } else if (first == "fps") {
            if (!ReadInt(ls, 1, 1000, n) || !AtEnd(ls)) return fail("bad frame rate");
            header_.fps = static_cast<int>(n);
        } else if (first == "scene") {
            if (!(ls >> text) || !AtEnd(ls) || !Unescape(text, header_.scene))
                return fail("bad scene");
        } else if (first == "lang") {
            if (!(ls >> text) || !AtEnd(ls) || !Unescape(text, header_.lang))
                return fail("bad language");
        } else if (first == "size") {
            int64_t w = 0, h = 0;
            if (!ReadInt(ls, 16, 16384, w) || !ReadInt(ls, 16, 16384, h) || !AtEnd(ls))
                return fail("bad size");
            header_.width = static_cast<int>(w);
            header_.height = static_cast<int>(h);
        } else if (first == "song") {
            std::string hash, path;
            // The hash may be empty but the path may not, because an empty songPath in the header
            // means that there is no custom song.
            if (!(ls >> hash >> path) || !AtEnd(ls) || !Unescape(hash, header_.songHash) ||
                !Unescape(path, header_.songPath) || header_.songPath.empty())
                return fail("bad song");
        } else if (first == "clock") {
            if (!ReadDouble(ls, -1e12, 1e12, header_.startUtc) || !AtEnd(ls))
                return fail("bad clock");
        } else if (first == "store") {
            // Zero counts as seen too, so a second store line is refused even after "store 0".
            if (storeLeft >= 0) return fail("a second store");
            // Checked before anything is set aside for the entries.
            if (!ReadInt(ls, 0, kMaxStoreEntries, storeLeft) || !AtEnd(ls))
                return fail("bad store count (0 to " + std::to_string(kMaxStoreEntries) + ")");
        } else if (first == "dt") {
            double dt = 0;
            if (!ReadInt(ls, 1, kMaxFrames, n) || !ReadDouble(ls, 0, 10, dt) || !AtEnd(ls))
                return fail("bad frame time");
            // Strictly rising, so a frame has one time at most. Wall and net lines have no such
            // check: a later line for the same frame replaces the earlier.
            if (n <= lastDt) return fail("frame times out of order");
            lastDt = n;
            dts_[n] = dt;
            at = n;
        } else if (first == "wall") {
            double utc = 0;
            if (!ReadInt(ls, 0, kMaxFrames, n) || !ReadDouble(ls, -1e12, 1e12, utc) || !AtEnd(ls))
                return fail("bad clock reading");
            readings_[n] = utc;
            at = n;
        } else if (first == "net") {
            int64_t r = 0;
            if (!ReadInt(ls, 0, kMaxFrames, n) || !ReadInt(ls, 0, 2, r) || !AtEnd(ls))
                return fail("bad reachability");
            // The number is checked to be 0 to 2 before it becomes an enum value.
            reachability_[n] = static_cast<NetworkReachability>(r);
            at = n;
        } else if (first == "song-arrives") {
            if (!ReadInt(ls, 0, kMaxFrames, n) || !AtEnd(ls)) return fail("bad song arrival");
            // Equal frames are allowed, as more than one song may arrive in a frame; only a step
            // back is refused.
            if (!songArrivals_.empty() && n < songArrivals_.back())
                return fail("song arrivals out of order");
            songArrivals_.push_back(n);
            at = n;
        } else if (first == "choose") {
            Choice c;
            std::string hash, path;
            if (!ReadInt(ls, 0, kMaxFrames, c.frame) || !(ls >> hash >> path) || !AtEnd(ls) ||
                !Unescape(hash, c.hash) || !Unescape(path, c.path) || c.path.empty())
                return fail("bad song choice");
            if (!choices_.empty() && c.frame < choices_.back().frame)
                return fail("song choices out of order");
            n = c.frame;
            choices_.push_back(std::move(c));
            at = n;
        } else if (first == "best") {
            int64_t song = 0, score = 0;
            if (!ReadInt(ls, 1, 1000, song) || !ReadInt(ls, 0, INT32_MAX, score) ||
                !ReadInt(ls, 0, kMaxFrames, n) || !AtEnd(ls))
                return fail("bad best run");
            best_ = Best{static_cast<int>(song), static_cast<int>(score), n};
            at = n;
        } else if (first == "frames") {
            if (!ReadInt(ls, 0, kMaxFrames, frames_) || !AtEnd(ls))
                return fail("bad frame count (0 to " + std::to_string(kMaxFrames) + ")");
            // With an event at frame 120, "frames 100" is refused and "frames 120" passes. A
            // recording cut short has no such line, which is accepted and leaves frames_ at 0.
            if (frames_ < lastFrame)
                return fail("the frame count ends before the last recorded frame");
            framesSeen = true;
            continue;
        } else {
            // Whatever is no known keyword must be an input event, which starts with its frame
            // number. A misspelt keyword therefore ends in the message about a frame number.
            Entry e{};
            std::string type;
            int64_t key = 0;
            std::istringstream fs(first);
            if (!ReadInt(fs, 1, kMaxFrames, e.frame))
                return fail("expected a frame number (1 to " + std::to_string(kMaxFrames) + ")");
            if (!(ls >> type >> e.event.position.x >> e.event.position.y) ||
                !ParseType(type, e.event.type) ||
                !ReadInt(ls, 0, static_cast<int>(KeyCode::Count) - 1, key) || !AtEnd(ls))
                return fail("malformed event");
            // Feed walks the events once from front to back, so they must be sorted by frame.
            // Events of the same frame keep the order of their lines.
            if (!events_.empty() && e.frame < events_.back().frame)
                return fail("events out of order");
            e.event.key = static_cast<KeyCode>(key);
            events_.push_back(e);
            at = e.frame;
        }
        // Lines that name no frame leave at at -1, which changes nothing here.
        lastFrame = std::max(lastFrame, at);
    }
    if (storeLeft > 0) return fail("the store holds fewer entries than its count");
    // The other header lines may be absent and then keep the defaults of RecordingHeader, such as
    // 40 for fps.
    if (!versionSeen) return fail("no game version");
    return true;
}

// Answers only for a frame with a dt line of its own, with no fallback to a neighbouring one.
std::optional<double> ReplayPlayer::FrameTime(int64_t frame) const {
    auto it = dts_.find(frame);
    if (it != dts_.end()) return it->second;
    return std::nullopt;
}

std::optional<double> ReplayPlayer::Reading(int64_t frame) const {
    auto it = readings_.find(frame);
    if (it != readings_.end()) return it->second;
    return std::nullopt;
}

std::optional<NetworkReachability> ReplayPlayer::Reachability(int64_t frame) const {
    // A net line holds until the next one, so this steps back from the first entry after the
    // frame. With entries at 0 and 50, frame 49 gets the first and frame 50 the second; a frame
    // before the first entry gets nothing.
    auto it = reachability_.upper_bound(frame);
    if (it == reachability_.begin()) return std::nullopt;
    return std::prev(it)->second;
}

void ReplayPlayer::Feed(int64_t frame) {
    // The recorder logs the frame an event was applied in; pushing it just before that frame's
    // step makes the engine apply it in the same frame again.
    while (next_ < events_.size() && events_[next_].frame <= frame)
        platform::Input::Push(events_[next_++].event);
}

}  // namespace app
