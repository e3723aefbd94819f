// The player's own song (--song): the file goes through the loader the game uses for it
// (decoded ahead, off the frame) and, when it is long enough to be streamed, is read the way
// the stream reader reads it: straight through, then from a seek into its middle.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/ClipData.h"
#include "platform/audio/SoundFile.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string path = fuzz::WriteFile("song.bin", data, size);
    std::string error;
    auto clip = ClipData::LoadAhead(path, ClipLoadMode::Auto, error);
    if (!clip) return 0;
    auto file = SoundFile::Open(path, error, false);
    if (!file) return 0;
    std::vector<float> block(static_cast<size_t>(1024) * static_cast<size_t>(file->channels()));
    // A bounded read: a header may promise hours of sound in a few bytes.
    for (int i = 0; i < 256 && file->Read(block.data(), 1024) > 0; ++i) {
    }
    if (file->exactSeek() && file->frames() > 2 && file->Seek(file->frames() / 2))
        for (int i = 0; i < 16 && file->Read(block.data(), 1024) > 0; ++i) {
        }
    return 0;
}
