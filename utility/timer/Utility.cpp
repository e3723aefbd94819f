#include "utility/timer/Utility.h"

#include <chrono>
#include <cmath>

namespace QuokilGames {

namespace {
const ClockBackend* gClock = nullptr;
}

double SystemClock::UtcSecondsSinceEpoch() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Utility::SetClockBackend(const ClockBackend* clock) {
    gClock = clock;
}

const ClockBackend& Utility::Clock() {
    static const SystemClock system;
    return gClock ? *gClock : system;
}

int Utility::GetTimeStamp() {
    // nearbyint rounds halves to even under the default rounding mode.
    return static_cast<int>(
        std::nearbyint(Clock().UtcSecondsSinceEpoch() + kTimeZoneOffsetSeconds));
}

}  // namespace QuokilGames
