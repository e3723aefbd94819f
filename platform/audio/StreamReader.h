#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/ClipData.h"

namespace platform {

class SoundFile;

// One playback of a streamed clip: a file handle owned by the decoder side and a ring of decoded
// blocks that the audio thread reads. Only a playing song has one, so the memory of songs does
// not grow with the number loaded.
//
// Seeking never waits for the audio thread. Each seek starts a new epoch; the decoder tags every
// block with the epoch it was decoded for, and the audio side drops blocks of an older epoch
// when it reaches them. Frame numbers within an epoch are counted from the seek target and keep
// rising across loop wraps, so the voice never sees a jump.
class StreamReader {
  public:
    static constexpr int kBlockFrames = 1024;
    static constexpr int kBlocks = 64;  // about 1.4 s of 48 kHz audio decoded ahead

    struct Block {
        uint32_t epoch = 0;
        int64_t start = 0;  // frame number of data[0] within the epoch
        int frames = 0;     // valid frames
        bool end = false;   // the stream ends after this block
        std::vector<float> data;
    };

    explicit StreamReader(std::shared_ptr<const ClipData> clip);
    ~StreamReader();

    const ClipData& clip() const { return *clip_; }
    int channels() const { return clip_->channels; }

    // Main thread: begin a new epoch decoding from `frame` (file frame). Returns the epoch to
    // hand to the voice with the play or seek command.
    uint32_t RequestSeek(int64_t frame);
    void SetLoop(bool loop) { loop_.store(loop, std::memory_order_relaxed); }
    // Set by the decoder when the file could not be reopened or decoded; read on the main thread.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    std::string error() const;

    // Decoder side (one thread at a time): tops up the ring. Returns true if it wrote anything.
    bool Fill();

    // Audio thread. Copies frames [from, from + count) of `epoch` into `out` (interleaved, clip
    // channels). Frames past the stream's end read as zero. Returns false, leaving the ring as
    // it was, when the decoder has not yet produced them (the voice then waits a block).
    // `endFrame` receives the stream's last frame + 1 once known, else -1.
    bool Gather(uint32_t epoch, int64_t from, int64_t count, float* out, int64_t& endFrame);
    // Audio thread: frames before `frame` are no longer needed.
    void Release(uint32_t epoch, int64_t frame);

    size_t MemoryBytes() const;

  private:
    bool DropStale(uint32_t epoch);

    std::shared_ptr<const ClipData> clip_;
    std::array<Block, kBlocks> blocks_;
    alignas(64) std::atomic<uint64_t> head_{0};  // written by the decoder
    alignas(64) std::atomic<uint64_t> tail_{0};  // written by the audio thread

    // Seek requests, main thread to decoder. Never touched by the audio thread.
    mutable std::mutex requestMutex_;
    uint32_t requestedEpoch_ = 0;
    int64_t requestedFrame_ = 0;
    std::string error_;

    // Decoder-only state.
    std::unique_ptr<SoundFile> file_;
    uint32_t epoch_ = 0;
    int64_t next_ = 0;        // frame number within the epoch of the next decoded frame
    bool finished_ = false;   // the epoch's end block was written
    std::vector<float> raw_;  // one block in the file's own layout

    std::atomic<bool> loop_{false};
    std::atomic<bool> failed_{false};
};

}  // namespace platform
