#include "platform/audio/StreamReader.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/Await.h"
#include "platform/audio/ChunkPrefetcher.h"
#include "platform/audio/SoundFile.h"

namespace platform {

namespace {
// Epochs wrap; compare them as a signed distance.
inline int32_t EpochDiff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}
}  // namespace

StreamReader::StreamReader(std::shared_ptr<const ClipData> clip, int aheadBlocks, int decodeWorkers)
    : clip_(std::move(clip)), blocks_(static_cast<size_t>(kBlocks + std::max(0, aheadBlocks))) {
    for (Block& b : blocks_) b.data.assign(static_cast<size_t>(kBlockFrames * clip_->channels), 0);
    raw_.resize(static_cast<size_t>(kBlockFrames * std::max(1, clip_->fileChannels)));
    if (decodeWorkers > 0 && clip_->fileFrames > 0 && clip_->exactSeek)
        prefetch_ = std::make_unique<ChunkPrefetcher>(clip_->path, clip_->fileFrames,
                                                      clip_->fileChannels, decodeWorkers);
}

StreamReader::~StreamReader() = default;

uint32_t StreamReader::RequestSeek(int64_t frame) {
    mainFrame_ = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, clip_->fileFrames - 1));
    return ++mainEpoch_;
}

void StreamReader::Publish() {
    loop_.store(mainLoop_, std::memory_order_relaxed);
    std::lock_guard lock(requestMutex_);
    requestedEpoch_ = mainEpoch_;
    requestedFrame_ = mainFrame_;
}

std::string StreamReader::error() const {
    std::lock_guard lock(requestMutex_);
    return error_;
}

size_t StreamReader::MemoryBytes() const {
    size_t bytes =
        sizeof(*this) + raw_.capacity() * sizeof(float) + blocks_.capacity() * sizeof(Block);
    for (const Block& b : blocks_) bytes += b.data.capacity() * sizeof(float);
    return bytes;
}

void StreamReader::Fail(std::string why, uint64_t at) {
    {
        std::lock_guard lock(requestMutex_);
        error_ = std::move(why);
    }
    failAt_.store(at, std::memory_order_release);
}

int64_t StreamReader::ReadFile(float* out, int64_t count) {
    if (!keptAs_.empty()) {
        const int64_t n = ReadKept(out, count);
        if (n >= 0) return n;
    }
    return ReadStraight(out, count);
}

int64_t StreamReader::ReadStraight(float* out, int64_t count) {
    if (prefetch_) {
        int64_t n = prefetch_->Take(filePos_, out, count);
        if (n >= 0) {
            filePos_ += n;
            return n;
        }
    }
    if (handlePos_ != filePos_) {
        if (!file_->Seek(filePos_)) {
            handlePos_ = -1;
            return -1;
        }
        handlePos_ = filePos_;
    }
    int64_t n = file_->Read(out, count);
    if (n > 0) filePos_ += n;
    handlePos_ = n >= 0 ? filePos_ : -1;
    return n;
}

int64_t StreamReader::ReadKept(float* out, int64_t count) {
    constexpr int64_t kChunk = DecodedChunks::kChunkFrames;
    const int64_t chunk = filePos_ / kChunk;
    const int64_t offset = filePos_ - chunk * kChunk;
    DecodedChunks::Ref kept = DecodedChunks::Find(keptAs_, chunk);
    if (!kept) {
        // Only whole stretches are kept: after a seek into one, the file is read straight on
        // to the next.
        if (offset != 0) return -1;
        kept = DecodeChunk(chunk);
        if (!kept) return -1;
    }
    if (offset >= kept->frames) return kept->end ? 0 : -1;
    const int fc = std::max(1, clip_->fileChannels);
    const int64_t n = std::min(count, kept->frames - offset);
    std::memcpy(out, kept->data.data() + offset * fc, static_cast<size_t>(n * fc) * sizeof(float));
    filePos_ += n;
    return n;
}

DecodedChunks::Ref StreamReader::DecodeChunk(int64_t chunk) {
    const int fc = std::max(1, clip_->fileChannels);
    const int64_t start = filePos_;
    DecodedChunks::Chunk c;
    c.data.resize(static_cast<size_t>(DecodedChunks::kChunkFrames * fc));
    while (c.frames < DecodedChunks::kChunkFrames) {
        const int64_t n =
            ReadStraight(c.data.data() + c.frames * fc, DecodedChunks::kChunkFrames - c.frames);
        if (n < 0) {
            // Damage: nothing of this file is kept, and the straight read from here meets it
            // where it lies, as it would have without the store.
            keptAs_.clear();
            filePos_ = start;
            return nullptr;
        }
        if (n == 0) {
            c.end = true;
            break;
        }
        c.frames += n;
    }
    filePos_ = start;
    return DecodedChunks::Put(keptAs_, chunk, std::move(c));
}

bool StreamReader::SeekFile(int64_t frame) {
    // A kept stretch is read without the file: the handle moves when a read needs it.
    if (DecodedChunks::Has(keptAs_, frame / DecodedChunks::kChunkFrames)) {
        filePos_ = frame;
        return true;
    }
    if (!file_->Seek(frame)) {
        handlePos_ = -1;
        return false;
    }
    filePos_ = handlePos_ = frame;
    if (prefetch_) prefetch_->MoveTo(frame);
    return true;
}

StreamReader::Decoded StreamReader::DecodeBlock(uint64_t index, bool mayEnd) {
    Block& block = Slot(index);
    if (!open_) {
        block.epoch = epoch_;
        block.start = next_;
        block.frames = 0;
        block.end = false;
        wraps_ = 0;
        open_ = true;
    }
    const int fc = file_->channels();
    while (block.frames < kBlockFrames) {
        int64_t n = ReadFile(raw_.data(), kBlockFrames - block.frames);
        if (n < 0) {
            Fail("the file is damaged (" + file_->LastError() + ")", index);
            return Decoded::Failed;
        }
        if (n > 0) {
            FoldChannels(raw_.data(), n, fc,
                         block.data.data() + static_cast<size_t>(block.frames) * channels(),
                         channels());
            block.frames += static_cast<int>(n);
            continue;
        }
        if (!mayEnd) return Decoded::Open;
        // End of file: wrap for a loop (unless the file yields nothing at all after a rewind,
        // which would spin), else close the stream.
        if (loop_.load(std::memory_order_relaxed) && wraps_++ < 2 && SeekFile(0)) continue;
        block.end = true;
        finished_ = true;
        break;
    }
    open_ = false;
    next_ += block.frames;
    return Decoded::Block;
}

bool StreamReader::HandOver(uint64_t want) {
    uint64_t head = head_.load(std::memory_order_relaxed);
    const uint64_t tail = tail_.load(std::memory_order_acquire);
    const uint64_t to = std::min(decoded_.load(std::memory_order_acquire), tail + kBlocks);
    if (to > head) {
        head = to;
        head_.store(head, std::memory_order_release);
    }
    // Decoding on its own, this call would try the failed block now.
    if (head < tail + want && failAt_.load(std::memory_order_acquire) == head) {
        failedSeen_.store(true, std::memory_order_release);
    }
    return head >= tail + want;
}

bool StreamReader::Fill(int wantBlocks) {
    if (failedSeen_.load(std::memory_order_relaxed)) return false;
    const uint64_t want = static_cast<uint64_t>(std::clamp(wantBlocks, 1, kBlocks));
    uint32_t epoch;
    int64_t target;
    {
        std::lock_guard lock(requestMutex_);
        epoch = requestedEpoch_;
        target = requestedFrame_;
    }
    if (epoch == 0) return false;  // never started
    const uint64_t before = head_.load(std::memory_order_relaxed);
    // The helper decoded far enough ahead: hand its blocks over without waiting for it.
    if (epoch == decodingEpoch_.load(std::memory_order_acquire) && HandOver(want)) {
        return head_.load(std::memory_order_relaxed) != before;
    }

    // The helper holds the decoder while it decodes a block, and takes it again at once for
    // the next. Watch a short while for it to bring the ring's blocks or let go; then ask it
    // to stand aside (it waits before its next block) and sleep on the lock.
    std::unique_lock decoding(decodeMutex_, std::try_to_lock);
    if (!decoding.owns_lock()) {
        const auto until = std::chrono::steady_clock::now() + kAwaitSpin;
        for (int i = 1; !decoding.try_lock(); ++i) {
            if (epoch == decodingEpoch_.load(std::memory_order_acquire) && HandOver(want)) {
                return head_.load(std::memory_order_relaxed) != before;
            }
            if ((i & 15) == 0 && std::chrono::steady_clock::now() >= until) {
                fillWaiting_.store(1);
                decoding.lock();
                fillWaiting_.store(0);
                fillWaiting_.notify_all();
                break;
            }
            CpuRelax();
        }
    }
    auto fail = [this](std::string why) {
        Fail(std::move(why), head_.load(std::memory_order_relaxed));
        failedSeen_.store(true, std::memory_order_release);
        return false;
    };
    if (epoch != epoch_ && failAt_.load(std::memory_order_relaxed) != kNoFailure) {
        // The helper met a failure further on than the old epoch ever played: the new one
        // starts from the file opened afresh, as if that part had never been decoded.
        failAt_.store(kNoFailure, std::memory_order_relaxed);
        file_.reset();
    }
    if (!file_) {
        std::string why;
        file_ = SoundFile::Open(clip_->path, why, /*checkEnd=*/false);  // checked at load
        if (!file_) return fail(why);
        filePos_ = handlePos_ = 0;
        keptAs_ = DecodedChunks::enabled() && clip_->exactSeek && file_->exactSeek()
                      ? DecodedChunks::Identify(clip_->path)
                      : std::string();
        epoch_ = epoch - 1;  // force the seek below
    }
    if (epoch != epoch_) {
        // Whatever was decoded ahead belongs to the old epoch.
        decoded_.store(head_.load(std::memory_order_relaxed), std::memory_order_release);
        open_ = false;
        if (!SeekFile(target)) return fail("cannot seek in the file (" + file_->LastError() + ")");
        epoch_ = epoch;
        decodingEpoch_.store(epoch, std::memory_order_release);
        next_ = target;
        finished_ = false;
    }
    HandOver(want);
    if (failAt_.load(std::memory_order_relaxed) != kNoFailure) {
        return head_.load(std::memory_order_relaxed) != before;  // nothing decodes past a failure
    }
    while (!finished_) {
        // Everything decoded ahead is handed over by now, so the ring ends where decoding does.
        uint64_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) >= want) break;
        if (DecodeBlock(head, true) == Decoded::Failed) {
            failedSeen_.store(true, std::memory_order_release);
            break;
        }
        decoded_.store(head + 1, std::memory_order_release);
        head_.store(head + 1, std::memory_order_release);
        // Pick up a seek that arrived while decoding, without filling the ring with stale data.
        std::lock_guard lock(requestMutex_);
        if (requestedEpoch_ != epoch_) break;
    }
    return head_.load(std::memory_order_relaxed) != before;
}

bool StreamReader::FillAhead() {
    // Fill() is waiting for the decoder: let it have it first.
    AwaitChange(fillWaiting_, 1u, std::chrono::nanoseconds(0));
    bool wantsSpare = false;
    {
        std::lock_guard decoding(decodeMutex_);
        if (DecodeAhead()) return true;
        wantsSpare = file_ && file_->wantsSpare();
    }
    // Nothing to decode ahead: time to open the next seek's fresh handle (Vorbis), outside the
    // lock, since it takes long enough that the frame would wait for it.
    if (wantsSpare) {
        SoundFile::Spare spare = SoundFile::OpenSpare(clip_->path);
        std::lock_guard decoding(decodeMutex_);
        if (file_) file_->AdoptSpare(std::move(spare));
    }
    return false;
}

bool StreamReader::DecodeAhead() {
    if (!file_ || finished_ || failAt_.load(std::memory_order_relaxed) != kNoFailure) return false;
    {
        std::lock_guard lock(requestMutex_);
        if (requestedEpoch_ != epoch_) return false;  // Fill() starts the new epoch
    }
    const uint64_t decoded = decoded_.load(std::memory_order_relaxed);
    if (decoded - tail_.load(std::memory_order_acquire) >= blocks_.size()) return false;
    if (DecodeBlock(decoded, false) != Decoded::Block) return false;
    decoded_.store(decoded + 1, std::memory_order_release);
    return true;
}

void StreamReader::StopDecodingAhead() {
    std::unique_ptr<ChunkPrefetcher> prefetch;
    {
        std::lock_guard decoding(decodeMutex_);
        finished_ = true;
        prefetch = std::move(prefetch_);
    }
    // Joins the workers outside the lock: a helper pass still under way returns at once.
}

bool StreamReader::DropStale(uint32_t epoch) {
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    uint64_t head = head_.load(std::memory_order_acquire);
    while (tail != head && EpochDiff(Slot(tail).epoch, epoch) < 0) ++tail;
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
    if (tail != head && Slot(tail).epoch == epoch) {
        int64_t first = Slot(tail).start;
        while (need < std::min(until, first)) {
            std::fill(out + (need - from) * ch, out + (need - from + 1) * ch, 0.0f);
            ++need;
        }
    }
    for (uint64_t i = tail; i != head && need < until; ++i) {
        const Block& b = Slot(i);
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
        const Block& b = Slot(tail);
        if (b.epoch != epoch || b.start + b.frames > frame || b.end) break;
        ++tail;
    }
    tail_.store(tail, std::memory_order_release);
}

}  // namespace platform
