/*
 * Answers time and reachability from one shared state, in real or virtual mode. The frame loop
 * takes a length from FrameTime, then BeginFrame opens the frame: it drops the real readings
 * cached for the last one, or moves the virtual clock on. Reads after that go through UtcSeconds
 * and Reachability, which also tell the observer. The script is consulted in virtual mode alone.
 */
#include "platform/core/WallClock.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cmath>

namespace platform {

namespace {

using Steady = std::chrono::steady_clock;

struct State {
    bool real = false;
    double step = 1.0 / 40.0;
    double start = WallClock::kVirtualStart;
    double wall = WallClock::kVirtualStart;  // virtual: this frame's reading
    NetworkReachability reachability = WallClock::kVirtualReachability;
    int64_t frame = 0;
    Steady::time_point lastFrame{};
    // Real: what this frame has read so far.
    std::optional<double> frameReading;
    std::optional<NetworkReachability> frameReachability;
    // What the observer was last told, so it hears only changes of reachability and one
    // reading a frame.
    int64_t reportedReadingFrame = -1;
    std::optional<NetworkReachability> reportedReachability;
    const WallClockScript* script = nullptr;
    WallClockObserver* observer = nullptr;
};

State& S() {
    static State s;
    return s;
}

double SystemUtc() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

NetworkReachability SystemReachability() {
    // A desktop has no carrier network: any interface that is up and not the loopback counts
    // as a local network connection.
    ifaddrs* list = nullptr;
    // A failed query reads as no network.
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    // Entries without an address are skipped; ifa_addr may be null.
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
            !(a->ifa_flags & IFF_LOOPBACK))
            up = true;
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork
              : NetworkReachability::NotReachable;
}

void Observe(double reading) {
    State& s = S();
    // The first reading of a frame is the one reported, so a virtual clock moved by Advance after
    // that read is not reported again until the next frame.
    if (s.observer && s.reportedReadingFrame != s.frame) {
        s.reportedReadingFrame = s.frame;
        s.observer->OnReading(s.frame, reading);
    }
}

}  // namespace

void WallClock::UseReal() {
    State& s = S();
    s.real = true;
    s.lastFrame = Steady::now();
    s.start = SystemUtc();
    s.wall = s.start;
    // Seeds the cache, so reads before the first BeginFrame agree with startUtc.
    s.frameReading = s.start;
    s.frameReachability.reset();
}

void WallClock::UseVirtual(double startUtc, double step, NetworkReachability reachability) {
    // The script, the observer and the frame number stay in place; Reset is what clears them.
    State& s = S();
    s.real = false;
    s.step = step;
    s.start = startUtc;
    s.wall = startUtc;
    s.reachability = reachability;
    s.frameReading.reset();
    s.frameReachability.reset();
}

bool WallClock::isVirtual() {
    return !S().real;
}

double WallClock::FrameTime(int64_t frame) {
    State& s = S();
    if (s.real) {
        const Steady::time_point now = Steady::now();
        const double dt = std::chrono::duration<double>(now - s.lastFrame).count();
        // Each call restarts the measurement, so a second call in the same frame would return just
        // the short time since the first.
        s.lastFrame = now;
        return dt;
    }
    const std::optional<double> scripted = s.script ? s.script->FrameTime(frame) : std::nullopt;
    return scripted ? *scripted : s.step;
}

void WallClock::RestartFrameTimer() {
    S().lastFrame = Steady::now();
}

void WallClock::BeginFrame(int64_t frame, double dt) {
    State& s = S();
    s.frame = frame;
    if (s.real) {
        s.frameReading.reset();
        s.frameReachability.reset();
        return;
    }
    // A scripted reading replaces the sum and later frames count on from it: 100 plus 0.025 gives
    // 100.025, but a reading of 105 makes it 105, and the next such frame 105.025.
    s.wall += dt;
    if (s.script)
        if (std::optional<double> r = s.script->Reading(frame)) s.wall = *r;
}

double WallClock::UtcSeconds() {
    State& s = S();
    if (s.real) {
        // The system is asked on the first read of a frame, so a frame that never reads the clock
        // costs no query.
        if (!s.frameReading) s.frameReading = SystemUtc();
        Observe(*s.frameReading);
        return *s.frameReading;
    }
    Observe(s.wall);
    return s.wall;
}

std::chrono::system_clock::time_point WallClock::Now() {
    using namespace std::chrono;
    // Whole microseconds: exact in a double for any date of this era, so a time stamp to the
    // millisecond reads back as it was set.
    return system_clock::time_point(
        duration_cast<system_clock::duration>(microseconds(std::llround(UtcSeconds() * 1e6))));
}

NetworkReachability WallClock::Reachability() {
    State& s = S();
    NetworkReachability r = s.reachability;
    if (s.real) {
        if (!s.frameReachability) s.frameReachability = SystemReachability();
        r = *s.frameReachability;
    } else if (s.script) {
        // The script's answer for this frame wins over the fixed one, which stands where the
        // recording has none.
        if (std::optional<NetworkReachability> scripted = s.script->Reachability(s.frame))
            r = *scripted;
    }
    // An empty optional differs from any value, so a new observer is told the first answer
    // whatever it is.
    if (s.observer && s.reportedReachability != r) {
        s.reportedReachability = r;
        s.observer->OnReachability(s.frame, r);
    }
    return r;
}

double WallClock::startUtc() {
    return S().start;
}

void WallClock::Advance(double seconds) {
    // A real clock never reads wall back, so this has no effect on its readings.
    S().wall += seconds;
}

void WallClock::SetReachability(NetworkReachability r) {
    S().reachability = r;
}

void WallClock::SetScript(const WallClockScript* script) {
    S().script = script;
}

void WallClock::SetObserver(WallClockObserver* observer) {
    State& s = S();
    s.observer = observer;
    // Forgetting what was reported lets an observer set in mid-frame still hear that frame's next
    // reading.
    s.reportedReadingFrame = -1;
    s.reportedReachability.reset();
}

void WallClock::Reset() {
    // Script and observer are not owned: their pointers are dropped, nothing is deleted.
    S() = State{};
}

}  // namespace platform
