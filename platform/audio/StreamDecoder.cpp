#include "platform/audio/StreamDecoder.h"

#include <algorithm>
#include <chrono>

#include "platform/audio/StreamReader.h"

namespace platform {

StreamDecoder::StreamDecoder(bool threaded, bool pipelined) : pipelined_(pipelined && !threaded) {
    if (threaded) {
        thread_ = std::thread([this] { Run(); });
    } else if (pipelined_) {
        thread_ = std::thread([this] { RunPipelined(); });
    }
}

StreamDecoder::~StreamDecoder() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StreamDecoder::Add(std::shared_ptr<StreamReader> reader) {
    {
        std::lock_guard lock(mutex_);
        readers_.push_back(std::move(reader));
    }
    wake_.notify_all();  // a new song should start decoding now, not at the next tick
}

void StreamDecoder::Remove(const StreamReader* reader) {
    std::lock_guard lock(mutex_);
    std::erase_if(readers_, [reader](const auto& r) { return r.get() == reader; });
}

void StreamDecoder::Service() {
    std::vector<std::shared_ptr<StreamReader>> readers;
    {
        std::lock_guard lock(mutex_);
        readers = readers_;
    }
    // Decoding happens outside the lock, so adding or removing a song never waits for it. A
    // reader removed meanwhile stays alive through the copy until this pass ends.
    for (auto& r : readers) r->Fill();
}

void StreamDecoder::Kick() {
    if (!pipelined_) return;
    bool wake;
    {
        std::lock_guard lock(mutex_);
        if (readers_.empty()) return;
        kicked_ = true;
        wake = idle_;  // a busy helper sees the flag when its pass ends
    }
    if (wake) wake_.notify_all();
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
    std::unique_lock lock(mutex_);
    for (;;) {
        idle_ = true;
        wake_.wait(lock, [this] { return quit_ || kicked_; });
        idle_ = false;
        if (quit_) break;
        kicked_ = false;
        std::vector<std::shared_ptr<StreamReader>> readers = readers_;
        lock.unlock();
        // One block per song in turn, until every song is as far ahead as it may go.
        for (bool more = true; more && !quit_;) {
            more = false;
            for (auto& r : readers) more |= r->FillAhead();
        }
        readers.clear();
        lock.lock();
    }
}

}  // namespace platform
