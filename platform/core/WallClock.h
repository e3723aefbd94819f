#pragma once
// The clock backend: the length of each frame, the wall clock (dates, cool-downs, time stamps)
// and network reachability, the outside facts a run may depend on.
//
// Real (a window): frames last what the steady clock measured, the wall clock and the
// reachability are the system's, each read once a frame (every read within one frame sees the
// same value). Virtual (headless, tests, replays): frames last a fixed step, the wall clock
// starts at a fixed date (or a recording's) and is advanced by each frame's step, and the
// reachability is a fixed answer. A script replaces the frame times and readings of given
// frames (a replay of a window run); an observer sees every reading a frame used (a recorder).
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/core/Application.h"

namespace platform {

// What a recorder is told and what a replay supplies, frame by frame.
class WallClockScript {
  public:
    virtual ~WallClockScript() = default;
    // The recorded length of `frame`, if the recording has one.
    virtual std::optional<double> FrameTime(int64_t frame) const = 0;
    // The wall clock `frame` read, if it read one.
    virtual std::optional<double> Reading(int64_t frame) const = 0;
    // The reachability in force at `frame`, if the recording knows it.
    virtual std::optional<NetworkReachability> Reachability(int64_t frame) const = 0;
};

class WallClockObserver {
  public:
    virtual ~WallClockObserver() = default;
    virtual void OnReading(int64_t frame, double utcSeconds) = 0;
    virtual void OnReachability(int64_t frame, NetworkReachability r) = 0;
};

class WallClock {
  public:
    // 2026-01-01 00:00 UTC: where a virtual clock starts unless told otherwise.
    static constexpr double kVirtualStart = 1767225600.0;
    // A headless run answers as a desktop with a network would.
    static constexpr NetworkReachability kVirtualReachability =
        NetworkReachability::ReachableViaLocalAreaNetwork;

    static void UseReal();
    static void UseVirtual(double startUtc = kVirtualStart, double step = 1.0 / 40.0,
                           NetworkReachability reachability = kVirtualReachability);
    static bool isVirtual();

    // The length of frame `frame`, asked by the frame loop before it steps the engine: what
    // the steady clock measured since the last call (real), or the script's or the fixed step.
    static double FrameTime(int64_t frame);
    // Real: the next frame's length counts from now (the loop starts after loading).
    static void RestartFrameTimer();
    // Called by the engine as frame `frame`, `dt` long, begins: a virtual wall clock moves on
    // by `dt` (or to the script's reading), a real one is read afresh when next asked.
    static void BeginFrame(int64_t frame, double dt);

    // Seconds since 1970-01-01 00:00 UTC, with fractions, as this frame sees them.
    static double UtcSeconds();
    static std::chrono::system_clock::time_point Now();
    static NetworkReachability Reachability();
    // The wall clock at the start of the run (a recording's header).
    static double startUtc();

    // Tests: moves a virtual clock (the next reads see it).
    static void Advance(double seconds);
    static void SetReachability(NetworkReachability r);

    static void SetScript(const WallClockScript* script);  // must outlive its use; null: none
    static void SetObserver(WallClockObserver* observer);  // must outlive its use; null: none
    // Back to the virtual clock at its fixed start, no script, no observer.
    static void Reset();
};

}  // namespace platform
