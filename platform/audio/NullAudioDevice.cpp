#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/Await.h"

namespace platform {

NullAudioDevice::~NullAudioDevice() {
    Stop();
}

bool NullAudioDevice::Start(RenderCallback render, std::string&) {
    Stop();
    render_ = std::move(render);
    tried_ = late_ = inFrameFor_ = 0;
    if (useWorker_) {
        job_.store(kIdle);
        worker_ = std::thread([this] { Work(); });
    }
    return true;
}

void NullAudioDevice::Stop() {
    Finish();
    if (worker_.joinable()) {
        job_.store(kQuit);
        job_.notify_all();
        worker_.join();
        job_.store(kIdle);
    }
    render_ = nullptr;
}

int NullAudioDevice::bufferFrames() const {
    return kAudioMaxBlock;
}

int NullAudioDevice::Pull(double seconds) {
    Finish();
    if (!render_ || !(seconds > 0.0)) {
        buffer_.clear();
        return 0;
    }
    // Frames are counted from the total elapsed time, so the fractions of a frame carry over
    // exactly; the small tolerance absorbs rounding in sums like 7 x 1/7 s.
    // A frame that took minutes (a debugger stop) is not worth minutes of catch-up audio.
    seconds = std::min(seconds, 10.0);
    elapsed_ += seconds;
    auto target = static_cast<int64_t>(std::floor(elapsed_ * kAudioSampleRate + 1e-6));
    int frames = static_cast<int>(target - frames_);
    buffer_.resize(static_cast<size_t>(frames) * 2);
    frames_ += frames;
    if (frames <= 0) return frames;
    if (!worker_.joinable() || inFrameFor_ > 0) {
        if (inFrameFor_ > 0) --inFrameFor_;
        render_(buffer_.data(), frames);
        return frames;
    }
    jobFrames_ = frames;
    posted_ = true;
    job_.store(kPosted);
    job_.notify_one();
    return frames;
}

void NullAudioDevice::Finish() {
    if (!posted_) return;
    posted_ = false;
    uint32_t job = job_.load(std::memory_order_acquire);
    // Not taken up yet: the worker has not run since the pull (the machine is busy), and
    // rendering here is sooner than waking it and waiting.
    if (job == kPosted && job_.compare_exchange_strong(job, kCaller)) {
        render_(buffer_.data(), jobFrames_);
        job_.store(kIdle);
        job_.notify_all();
        ++late_;
    } else if (job != kIdle) {
        ++late_;  // still rendering (a busy machine may have stopped it halfway): wait
        while (job != kIdle) job = AwaitChange(job_, job);
    }
    // A worker that mostly has not finished its job by the time the frame needs it costs a
    // wake-up a frame, and the waits, for little: the renders then stay in the frame for a
    // while before it is tried again.
    if (++tried_ == kTrialJobs) {
        if (late_ * 2 > kTrialJobs) inFrameFor_ = kInFrameJobs;
        tried_ = late_ = 0;
    }
}

void NullAudioDevice::Work() {
    // A pull made before this thread first ran is waiting as Posted: nothing is ever taken
    // as done that was not rendered.
    uint32_t job = job_.load(std::memory_order_acquire);
    for (;;) {
        if (job == kQuit) return;
        if (job == kPosted && job_.compare_exchange_strong(job, kWorker)) {
            render_(buffer_.data(), jobFrames_);
            job_.store(kIdle);
            job_.notify_all();
            job = kIdle;
            continue;
        }
        // Jobs come once a frame: a short watch, then asleep until the next pull.
        job = AwaitChange(job_, job);
    }
}

}  // namespace platform
