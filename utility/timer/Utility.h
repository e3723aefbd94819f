#pragma once
// Small shared helpers of the library: the time stamp clock.
#include "utility/timer/ClockBackend.h"

namespace QuokilGames {

struct Utility {
    // Seconds from 1970-01-01 00:00 to now on a clock 8 hours ahead of UTC (the time zone the
    // library's servers keep), to the nearest second, a half second to the even neighbour.
    static int GetTimeStamp();

    // Replaces the clock (null restores the system clock). The backend must outlive its use.
    static void SetClockBackend(const ClockBackend* clock);
    static const ClockBackend& Clock();

    static constexpr int kTimeZoneOffsetSeconds = 8 * 3600;
};

}  // namespace QuokilGames
