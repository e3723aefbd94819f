#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/ClipData.h"
#include "platform/audio/DecodedChunks.h"

namespace platform {

class ChunkPrefetcher;
class SoundFile;

// One playback of a streamed clip: a file handle owned by the decoder side and a ring of decoded
// blocks that the audio thread reads. Only a playing song has one, so the memory of songs does
// not grow with the number loaded.
//
// Seeking never waits for the audio thread. Each seek starts a new epoch; the decoder tags every
// block with the epoch it was decoded for, and the audio side drops blocks of an older epoch
// when it reaches them. Frame numbers within an epoch are counted from the seek target and keep
// rising across loop wraps, so the voice never sees a jump.
//
// A reader made with `aheadBlocks` can also be decoded ahead by a helper thread (FillAhead):
// those blocks wait past the ring's end, out of the audio side's sight, until the next Fill()
// hands them over. What the audio side sees after a Fill() is then exactly what it would see
// had Fill() decoded everything itself. With `decodeWorkers`, worker threads also decode the
// file's next chunks in parallel (ChunkPrefetcher), which the decoding side then only copies.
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

    explicit StreamReader(std::shared_ptr<const ClipData> clip, int aheadBlocks = 0,
                          int decodeWorkers = 0);
    ~StreamReader();

    const ClipData& clip() const { return *clip_; }
    int channels() const { return clip_->channels; }

    // Main thread: begin a new epoch decoding from `frame` (file frame). Returns the epoch to
    // hand to the voice with the play or seek command. The decoder sees it, and the loop
    // setting, from the next Publish() on.
    uint32_t RequestSeek(int64_t frame);
    void SetLoop(bool loop) { mainLoop_ = loop; }
    // Main thread, with the frame's commands (no render under way): a render that runs beside
    // the next frame must not see that frame's seeks before their commands, or its output
    // would depend on how far the frame had got.
    void Publish();
    // Set when the file could not be reopened or decoded (by the Fill() that met the failure,
    // or that reached a block where the helper met it); read on the main thread.
    bool failed() const { return failedSeen_.load(std::memory_order_acquire); }
    std::string error() const;

    // Decoder side (one caller): tops up the ring to at least `wantBlocks` blocks past the
    // audio side's read position (the whole ring by default). Returns true if it wrote
    // anything.
    bool Fill(int wantBlocks = kBlocks);
    // Helper side: decodes one more block past the ring, within the current epoch, if there is
    // room. Never switches epochs and never decides the end of the stream (at the end of the
    // file it stops and leaves the block to Fill(), which reads the loop setting as it is then).
    // Returns true if it decoded a block.
    bool FillAhead();

    // Audio thread. Copies frames [from, from + count) of `epoch` into `out` (interleaved, clip
    // channels). Frames past the stream's end read as zero. Returns false, leaving the ring as
    // it was, when the decoder has not yet produced them (the voice then waits a block).
    // `endFrame` receives the stream's last frame + 1 once known, else -1.
    bool Gather(uint32_t epoch, int64_t from, int64_t count, float* out, int64_t& endFrame);
    // Audio thread: frames before `frame` are no longer needed.
    void Release(uint32_t epoch, int64_t frame);

    size_t MemoryBytes() const;

    // Main thread, once the reader is out of the decoder's list (its voice moved on): stops the
    // workers decoding ahead and frees their chunks at once, rather than when the audio thread
    // has let go of the ring, so that a song change does not hold two songs' worth of them.
    // Nothing is decoded for it afterwards.
    void StopDecodingAhead();

  private:
    static constexpr uint64_t kNoFailure = ~uint64_t{0};

    bool DropStale(uint32_t epoch);
    // Moves blocks decoded ahead into the ring as far as it has room, and makes a failure of
    // the helper's visible once the ring has reached the block that failed within the `want`
    // blocks a Fill() would decode itself. True when the ring holds `want` blocks afterwards.
    bool HandOver(uint64_t want);
    // FillAhead()'s decoding, under decodeMutex_.
    bool DecodeAhead();
    // Decodes the block at `index` (left open at the end of the file unless `mayEnd`). Returns
    // false with the block still open at the end of the file or on failure.
    enum class Decoded { Block, Open, Failed };
    Decoded DecodeBlock(uint64_t index, bool mayEnd);
    void Fail(std::string why, uint64_t at);
    // The file, read in order: from what the workers decoded where they have, else from
    // file_ (put back in place first if the workers' data moved the position past it).
    int64_t ReadFile(float* out, int64_t count);
    // The same from the workers' chunks or the file itself, never from the kept stretches.
    int64_t ReadStraight(float* out, int64_t count);
    // From a kept stretch (decoding and keeping it first at a stretch's start); -1 when the
    // position is not kept.
    int64_t ReadKept(float* out, int64_t count);
    DecodedChunks::Ref DecodeChunk(int64_t chunk);
    bool SeekFile(int64_t frame);
    Block& Slot(uint64_t index) { return blocks_[index % blocks_.size()]; }
    const Block& Slot(uint64_t index) const { return blocks_[index % blocks_.size()]; }

    std::shared_ptr<const ClipData> clip_;
    std::vector<Block> blocks_;                     // kBlocks + aheadBlocks
    alignas(64) std::atomic<uint64_t> head_{0};     // end of the ring, written by Fill()
    alignas(64) std::atomic<uint64_t> tail_{0};     // written by the audio thread
    alignas(64) std::atomic<uint64_t> decoded_{0};  // end of what is decoded, head_ or past it
    std::atomic<uint64_t> failAt_{kNoFailure};      // block where decoding failed
    std::atomic<uint32_t> decodingEpoch_{0};        // epoch_, readable without decodeMutex_

    // Seeks and the loop setting as the main thread has set them, not yet published.
    uint32_t mainEpoch_ = 0;
    int64_t mainFrame_ = 0;
    bool mainLoop_ = false;

    // Seek requests, main thread to decoder. Never touched by the audio thread.
    mutable std::mutex requestMutex_;
    uint32_t requestedEpoch_ = 0;
    int64_t requestedFrame_ = 0;
    std::string error_;

    // Decoder state, under decodeMutex_ (Fill() and FillAhead() never decode at once).
    std::mutex decodeMutex_;
    std::unique_ptr<SoundFile> file_;
    uint32_t epoch_ = 0;
    int64_t next_ = 0;        // frame number within the epoch of the next decoded frame
    bool finished_ = false;   // the epoch's end block was written
    bool open_ = false;       // the block at decoded_ is begun but not finished
    int wraps_ = 0;           // loop wraps within the open block
    std::vector<float> raw_;  // one block in the file's own layout
    std::unique_ptr<ChunkPrefetcher> prefetch_;
    int64_t filePos_ = 0;    // the next file frame to read
    int64_t handlePos_ = 0;  // where file_ is (-1: unknown); it lags when others gave the data
    // The file's key among the kept stretches (DecodedChunks); empty when they are not used.
    std::string keptAs_;

    // 1 while Fill() sleeps on decodeMutex_: the helper then waits before it takes the lock.
    std::atomic<uint32_t> fillWaiting_{0};
    std::atomic<bool> loop_{false};
    std::atomic<bool> failedSeen_{false};
};

}  // namespace platform
