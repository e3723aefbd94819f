#include "utility/timer/Utility.h"

#include <cmath>

#include "platform/core/WallClock.h"

namespace QuokilGames {

int Utility::GetTimeStamp() {
    // nearbyint rounds halves to even under the default rounding mode.
    return static_cast<int>(
        std::nearbyint(platform::WallClock::UtcSeconds() + kTimeZoneOffsetSeconds));
}

}  // namespace QuokilGames
