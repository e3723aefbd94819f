// The replay reader: any file is read as a recording or refused with a message, and a read
// recording can be played through.
#include "app/Replay.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string path = fuzz::WriteFile("run.replay", data, size);
    app::ReplayPlayer player;
    std::string error;
    if (player.Load(path, error)) {
        for (int64_t f = 1; f <= 64 && !player.finished(); ++f) {
            player.Feed(f);
            (void)player.FrameTime(f);
        }
    }
    platform::Input::Reset();
    return 0;
}
