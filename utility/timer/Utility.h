#pragma once
// Small shared helpers of the library: the time stamp clock.

namespace QuokilGames {

struct Utility {
    // Seconds from 1970-01-01 00:00 to now on a clock 8 hours ahead of UTC (the time zone the
    // library's servers keep), to the nearest second, a half second to the even neighbour.
    // "Now" is the engine's wall clock (platform::WallClock): the system's in a window,
    // virtual and advanced frame by frame when headless, so time stamps repeat in a replay.
    static int GetTimeStamp();

    static constexpr int kTimeZoneOffsetSeconds = 8 * 3600;
};

}  // namespace QuokilGames
