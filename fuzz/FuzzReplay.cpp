// The replay reader: any text is read as a recording or refused with a message, and a read
// recording can be played through (its events, frame times, clock readings and reachability).
#include <sstream>

#include "app/Replay.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    app::ReplayPlayer player;
    std::string error;
    if (player.Parse(in, "run.replay", error)) {
        for (int64_t f = 1; f <= 64 && !player.finished(); ++f) {
            player.Feed(f);
            (void)player.FrameTime(f);
            (void)player.Reading(f);
            (void)player.Reachability(f);
        }
    } else if (error.empty()) {
        std::abort();  // refused without saying why
    }
    platform::Input::Reset();
    return 0;
}
