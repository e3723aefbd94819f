#include "app/Replay.h"

#include <sstream>

namespace app {

using platform::InputEvent;
using platform::KeyCode;

namespace {
const char* TypeName(InputEvent::Type t) {
    switch (t) {
        case InputEvent::Type::PointerDown: return "down";
        case InputEvent::Type::PointerMove: return "move";
        case InputEvent::Type::PointerUp: return "up";
        case InputEvent::Type::PointerCancel: return "cancel";
        case InputEvent::Type::KeyDown: return "keydown";
        case InputEvent::Type::KeyUp: return "keyup";
    }
    return "?";
}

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
}  // namespace

bool ReplayRecorder::Open(const std::string& path, uint64_t seed, int fps, std::string& error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path;
        return false;
    }
    out_ << "pulsehop-replay 1\nseed " << seed << "\nfps " << fps << "\n";
    return true;
}

void ReplayRecorder::Record(int64_t frame, const std::vector<InputEvent>& events) {
    if (!out_) return;
    for (const InputEvent& e : events)
        out_ << frame << ' ' << TypeName(e.type) << ' ' << e.position.x << ' ' << e.position.y << ' '
             << static_cast<int>(e.key) << '\n';
}

void ReplayRecorder::RecordFrameTime(int64_t frame, double dt) {
    if (out_) out_ << "dt " << frame << ' ' << dt << '\n';
}

void ReplayRecorder::Close(int64_t frames) {
    if (!out_.is_open()) return;
    out_ << "frames " << frames << '\n';
    out_.close();
}

bool ReplayPlayer::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the recording " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    if (!std::getline(in, line) || (++lineNo, line != "pulsehop-replay 1")) return fail("not a pulsehop recording");
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::istringstream ls(line);
        std::string first;
        ls >> first;
        if (first == "seed") {
            if (!(ls >> seed_)) return fail("bad seed");
            continue;
        }
        if (first == "dt") {
            int64_t f = 0;
            double dt = 0;
            if (!(ls >> f >> dt) || f < 1 || dt < 0 || dt > 10) return fail("bad frame time");
            if (dts_.size() < static_cast<size_t>(f)) dts_.resize(static_cast<size_t>(f), 1.0 / fps_);
            dts_[static_cast<size_t>(f - 1)] = dt;
            continue;
        }
        if (first == "frames") {
            if (!(ls >> frames_) || frames_ < 0) return fail("bad frame count");
            continue;
        }
        if (first == "fps") {
            if (!(ls >> fps_) || fps_ < 1 || fps_ > 1000) return fail("bad frame rate");
            continue;
        }
        Entry e{};
        std::string type;
        int key = 0;
        try {
            e.frame = std::stoll(first);
        } catch (...) {
            return fail("expected a frame number");
        }
        if (!(ls >> type >> e.event.position.x >> e.event.position.y >> key) || !ParseType(type, e.event.type) ||
            key < 0 || key >= static_cast<int>(KeyCode::Count) || (!events_.empty() && e.frame < events_.back().frame))
            return fail("malformed event");
        e.event.key = static_cast<KeyCode>(key);
        events_.push_back(e);
    }
    return true;
}

double ReplayPlayer::FrameTime(int64_t frame) const {
    if (frame >= 1 && static_cast<size_t>(frame) <= dts_.size()) return dts_[static_cast<size_t>(frame - 1)];
    return 1.0 / fps_;
}

void ReplayPlayer::Feed(int64_t frame) {
    // The recorder logs the frame an event was applied in; pushing it just before that frame's
    // step makes the engine apply it in the same frame again.
    while (next_ < events_.size() && events_[next_].frame <= frame) platform::Input::Push(events_[next_++].event);
}

}  // namespace app
