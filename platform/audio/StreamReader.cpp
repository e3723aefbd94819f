#include "platform/audio/StreamReader.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/SoundFile.h"

namespace platform {

namespace {
// Epochs wrap; compare them as a signed distance.
inline int32_t EpochDiff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}
}  // namespace

StreamReader::StreamReader(std::shared_ptr<const ClipData> clip) : clip_(std::move(clip)) {
    for (Block& b : blocks_) b.data.assign(static_cast<size_t>(kBlockFrames * clip_->channels), 0);
    raw_.resize(static_cast<size_t>(kBlockFrames * std::max(1, clip_->fileChannels)));
}

StreamReader::~StreamReader() = default;

uint32_t StreamReader::RequestSeek(int64_t frame) {
    std::lock_guard lock(requestMutex_);
    requestedFrame_ = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, clip_->fileFrames - 1));
    return ++requestedEpoch_;
}

std::string StreamReader::error() const {
    std::lock_guard lock(requestMutex_);
    return error_;
}

size_t StreamReader::MemoryBytes() const {
    size_t bytes = sizeof(*this) + raw_.capacity() * sizeof(float);
    for (const Block& b : blocks_) bytes += b.data.capacity() * sizeof(float);
    return bytes;
}

bool StreamReader::Fill() {
    if (failed_.load(std::memory_order_relaxed)) return false;
    uint32_t epoch;
    int64_t target;
    {
        std::lock_guard lock(requestMutex_);
        epoch = requestedEpoch_;
        target = requestedFrame_;
    }
    if (epoch == 0) return false;  // never started
    auto fail = [this](std::string why) {
        {
            std::lock_guard lock(requestMutex_);
            error_ = std::move(why);
        }
        failed_.store(true, std::memory_order_release);
        return false;
    };
    if (!file_) {
        std::string why;
        file_ = SoundFile::Open(clip_->path, why);
        if (!file_) return fail(why);
        epoch_ = epoch - 1;  // force the seek below
    }
    if (epoch != epoch_) {
        if (!file_->Seek(target))
            return fail("cannot seek in the file (" + file_->LastError() + ")");
        epoch_ = epoch;
        next_ = target;
        finished_ = false;
    }
    bool wrote = false;
    const int fc = file_->channels();
    while (!finished_) {
        uint64_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= kBlocks) break;
        Block& block = blocks_[head % kBlocks];
        block.epoch = epoch_;
        block.start = next_;
        block.frames = 0;
        block.end = false;
        int wraps = 0;
        while (block.frames < kBlockFrames) {
            int64_t n = file_->Read(raw_.data(), kBlockFrames - block.frames);
            if (n < 0) return fail("the file is damaged (" + file_->LastError() + ")");
            if (n > 0) {
                FoldChannels(raw_.data(), n, fc,
                             block.data.data() + static_cast<size_t>(block.frames) * channels(),
                             channels());
                block.frames += static_cast<int>(n);
                continue;
            }
            // End of file: wrap for a loop (unless the file yields nothing at all after a
            // rewind, which would spin), else close the stream.
            if (loop_.load(std::memory_order_relaxed) && wraps++ < 2 && file_->Seek(0)) continue;
            block.end = true;
            finished_ = true;
            break;
        }
        next_ += block.frames;
        head_.store(head + 1, std::memory_order_release);
        wrote = true;
        // Pick up a seek that arrived while decoding, without filling the ring with stale data.
        std::lock_guard lock(requestMutex_);
        if (requestedEpoch_ != epoch_) break;
    }
    return wrote;
}

bool StreamReader::DropStale(uint32_t epoch) {
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    uint64_t head = head_.load(std::memory_order_acquire);
    while (tail != head && EpochDiff(blocks_[tail % kBlocks].epoch, epoch) < 0) ++tail;
    tail_.store(tail, std::memory_order_release);
    return tail != head;
}

bool StreamReader::Gather(uint32_t epoch, int64_t from, int64_t count, float* out,
                          int64_t& endFrame) {
    endFrame = -1;
    DropStale(epoch);
    const int ch = channels();
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    uint64_t head = head_.load(std::memory_order_acquire);
    int64_t need = from;  // next frame still to provide
    const int64_t until = from + count;
    // Frames before the first block (history before a seek target) read as zero.
    if (tail != head && blocks_[tail % kBlocks].epoch == epoch) {
        int64_t first = blocks_[tail % kBlocks].start;
        while (need < std::min(until, first)) {
            std::fill(out + (need - from) * ch, out + (need - from + 1) * ch, 0.0f);
            ++need;
        }
    }
    for (uint64_t i = tail; i != head && need < until; ++i) {
        const Block& b = blocks_[i % kBlocks];
        if (b.epoch != epoch) return false;  // a newer epoch: our command is still on its way
        int64_t bEnd = b.start + b.frames;
        if (bEnd > need) {
            int64_t n = std::min(until, bEnd) - need;
            std::memcpy(out + (need - from) * ch, b.data.data() + (need - b.start) * ch,
                        static_cast<size_t>(n * ch) * sizeof(float));
            need += n;
        }
        if (b.end) {
            endFrame = bEnd;
            std::fill(out + (need - from) * ch, out + count * ch, 0.0f);
            return true;
        }
    }
    return need >= until;
}

void StreamReader::Release(uint32_t epoch, int64_t frame) {
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    uint64_t head = head_.load(std::memory_order_acquire);
    while (tail != head) {
        const Block& b = blocks_[tail % kBlocks];
        if (b.epoch != epoch || b.start + b.frames > frame || b.end) break;
        ++tail;
    }
    tail_.store(tail, std::memory_order_release);
}

}  // namespace platform
