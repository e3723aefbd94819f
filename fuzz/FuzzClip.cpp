// The clip loader: any file loads as a clip or is refused with a message, and a loaded
// clip's samples can be read whole.
#include "fuzz/FuzzSupport.h"
#include "platform/audio/ClipData.h"

using platform::ClipData;
using platform::ClipLoadMode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string path = fuzz::WriteFile("clip.bin", data, size);
    for (ClipLoadMode mode : {ClipLoadMode::Auto, ClipLoadMode::DecompressOnLoad}) {
        std::string error;
        auto clip = ClipData::Load(path, mode, error);
        if (!clip) continue;
        if (!clip->streamed) {
            std::string why;
            auto samples = clip->Samples(why);
            if (samples &&
                samples->data.size() < static_cast<size_t>(samples->frames) * clip->channels)
                std::abort();
        }
    }
    return 0;
}
