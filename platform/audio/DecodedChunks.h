#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Stretches of streamed files decoded once and kept, process-wide, for the next play of the
// same part: a run many times faster than real time (headless, without drawing) plays the
// openings of the same few songs over and over, and decoding them again each time is most of
// its sound's cost. Off (a budget of 0) unless a session turns it on; what it holds is bounded
// by the budget, the least recently used stretches going first.
//
// A stretch is the file's frames [chunk * kChunkFrames, +kChunkFrames) in its own channel
// layout, as a straight read from the start gives them. Only files whose seeks land on those
// exact samples (SoundFile::exactSeek) are kept, so a play sounds the same whether it reads
// them from here or from the file. A file is known by its path, size and modification time:
// one written again is a different file.
class DecodedChunks {
  public:
    static constexpr int64_t kChunkFrames = 16384;

    struct Chunk {
        std::vector<float> data;  // frames x the file's channels
        int64_t frames = 0;
        bool end = false;  // the file ends after these frames
    };
    using Ref = std::shared_ptr<const Chunk>;

    // The budget in bytes; 0 turns the store off and empties it.
    static void SetBudget(size_t bytes);
    static bool enabled();
    static size_t bytes();
    // What a headless run without drawing keeps: a few minutes of stereo songs.
    static constexpr size_t kFastRunBudget = size_t{96} << 20;
    // kFastRunBudget, or PULSEHOP_SONG_STORE_MB from the environment (0 turns it off).
    static size_t FastRunBudget();

    // The key of the file at `path` as it is now; empty when it cannot be read.
    static std::string Identify(const std::string& path);
    // The stretch, or null when it is not kept.
    static Ref Find(const std::string& file, int64_t chunk);
    static bool Has(const std::string& file, int64_t chunk);
    // Keeps a stretch (within the budget, giving back the least recently used) and hands it
    // back whether kept or not.
    static Ref Put(const std::string& file, int64_t chunk, Chunk data);
};

}  // namespace platform
