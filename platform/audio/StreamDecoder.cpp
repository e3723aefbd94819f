#include "platform/audio/StreamDecoder.h"
#include "platform/core/Threads.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Await.h"
#include "platform/audio/StreamReader.h"

namespace platform {

int StreamDecoder::DecodeWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores >= 8 ? 2 : cores >= 4 ? 1 : 0;
}

StreamDecoder::StreamDecoder(bool threaded) : pipelined_(!threaded) {
    if constexpr (!kHaveThreads) return;  // Service() decodes in the render what it needs
    if (threaded) {
        thread_ = std::thread([this] { Run(); });
    } else {
        thread_ = std::thread([this] { RunPipelined(); });
    }
}

StreamDecoder::~StreamDecoder() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    kicks_.fetch_add(1);  // the pipelined helper sleeps on the count
    kicks_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StreamDecoder::Add(std::shared_ptr<StreamReader> reader) {
    {
        std::lock_guard lock(mutex_);
        readers_.push_back(std::move(reader));
        haveReaders_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();  // a new song should start decoding now, not at the next tick
}

void StreamDecoder::Remove(const StreamReader* reader) {
    std::lock_guard lock(mutex_);
    std::erase_if(readers_, [reader](const auto& r) { return r.get() == reader; });
    haveReaders_.store(!readers_.empty(), std::memory_order_relaxed);
}

void StreamDecoder::Service(int frames) {
    int want = StreamReader::kBlocks;
    if (frames > 0) {
        // The render reads up to frames x the fastest step, plus the resampler's reach either
        // side; the block under the read position and one more are partly behind or ahead.
        const double reach = frames * kAudioMaxStep + 64.0;
        want = std::min(StreamReader::kBlocks,
                        static_cast<int>(std::ceil(reach / StreamReader::kBlockFrames)) + 2);
    }
    std::vector<std::shared_ptr<StreamReader>> readers;
    {
        std::lock_guard lock(mutex_);
        readers = readers_;
    }
    // Decoding happens outside the lock, so adding or removing a song never waits for it. A
    // reader removed meanwhile stays alive through the copy until this pass ends.
    for (auto& r : readers) r->Fill(want);
}

void StreamDecoder::Kick() {
    if (!pipelined_ || !haveReaders_.load(std::memory_order_relaxed)) return;
    // A render takes a block or so from each ring, and the helper keeps dozens ahead: waking
    // it every few renders keeps it as far ahead for a fraction of the wake-ups.
    if (++renders_ % kRendersPerKick != 0) return;
    kicks_.fetch_add(1);
    kicks_.notify_one();
}

void StreamDecoder::Run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        lock.unlock();
        Service();
        lock.lock();
        // Rings hold over a second, so a 5 ms tick keeps them full; with no song playing the
        // thread sleeps until one starts.
        if (readers_.empty()) {
            wake_.wait(lock, [this] { return quit_ || !readers_.empty(); });
        } else {
            wake_.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
}

void StreamDecoder::RunPipelined() {
    // From the count the thread was made with: a kick (or the quit) given before this thread
    // first ran is still to be seen.
    uint32_t seen = 0;
    for (;;) {
        // Nothing waits for the helper (it only ever gets ahead of need): it sleeps at once.
        seen = AwaitChange(kicks_, seen, std::chrono::nanoseconds(0));
        std::vector<std::shared_ptr<StreamReader>> readers;
        {
            std::lock_guard lock(mutex_);
            if (quit_) break;
            readers = readers_;
        }
        // One block per song in turn, until every song is as far ahead as it may go.
        for (bool more = true; more && !quit_;) {
            more = false;
            for (auto& r : readers) more |= r->FillAhead();
        }
    }
}

}  // namespace platform
