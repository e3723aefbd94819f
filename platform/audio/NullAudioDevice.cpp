#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio/AudioFormat.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#define PULSEHOP_HAVE_PAUSE 1
#endif

namespace platform {

namespace {
inline void CpuRelax() {
#ifdef PULSEHOP_HAVE_PAUSE
    _mm_pause();
#endif
}
}  // namespace

NullAudioDevice::~NullAudioDevice() {
    Stop();
}

bool NullAudioDevice::Start(RenderCallback render, std::string&) {
    Stop();
    render_ = std::move(render);
    if (overlap_ == Overlap::Threaded) {
        quit_ = false;
        worker_ = std::thread([this] { Work(); });
    }
    return true;
}

void NullAudioDevice::Stop() {
    Finish();
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        worker_.join();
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
    if (!worker_.joinable()) {
        render_(buffer_.data(), frames);
        return frames;
    }
    jobFrames_ = frames;
    asked_.fetch_add(1, std::memory_order_release);
    // A worker still spinning sees the count change; only a sleeping one needs a signal, sent
    // under the lock so that it cannot fall asleep in between.
    if (sleeping_.load()) {
        { std::lock_guard lock(mutex_); }
        wake_.notify_all();
    }
    return frames;
}

void NullAudioDevice::Finish() {
    const uint64_t asked = asked_.load(std::memory_order_relaxed);
    if (done_.load(std::memory_order_acquire) == asked) return;
    // A frame's render takes tens of microseconds: spin for it, then give the core away.
    for (int spin = 0; done_.load(std::memory_order_acquire) != asked; ++spin) {
        if (spin < 20000) {
            CpuRelax();
        } else {
            std::this_thread::yield();
        }
    }
}

void NullAudioDevice::Work() {
    // Start from the jobs already done, not the jobs already asked: a Pull() made before this
    // thread first ran is a job still to render.
    uint64_t seen = done_.load();
    for (;;) {
        // Jobs come once a frame, so the worker waits for the next one awake for a while (a
        // futex wake costs the frame more than the spin costs this thread), then asleep.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
        for (int spin = 0; asked_.load(std::memory_order_acquire) == seen; ++spin) {
            if ((spin & 63) == 0 && std::chrono::steady_clock::now() > until) break;
            CpuRelax();
        }
        if (asked_.load(std::memory_order_acquire) == seen) {
            std::unique_lock lock(mutex_);
            sleeping_.store(true);
            wake_.wait(lock, [&] { return quit_ || asked_.load() != seen; });
            sleeping_.store(false);
            if (quit_) return;
        }
        seen = asked_.load(std::memory_order_acquire);
        render_(buffer_.data(), jobFrames_);
        done_.store(seen, std::memory_order_release);
    }
}

}  // namespace platform
