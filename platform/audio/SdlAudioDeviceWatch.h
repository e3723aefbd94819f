#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioFormat.h"

namespace platform {

// Tells late sound apart, on the sound card's thread, from the times of its callbacks alone
// (seconds on any steady clock), so that it can be tested on a made-up clock.
//
// A callback is an underrun when the card had to wait for it: its render took longer than
// the block it made lasts, or it came more than two blocks after the one before (the thread
// was not run in time, and the card's own buffer ran dry meanwhile). Several in a short while
// mean this machine cannot keep up at this buffer size.
class UnderrunWatch {
  public:
    static constexpr int kStepAfter = 4;        // underruns ...
    static constexpr double kStepWindow = 2.0;  // ... within this many seconds

    void Observe(double start, double end, int frames) {
        const double block = static_cast<double>(frames) / kAudioSampleRate;
        const bool late =
            (end - start) > block || (hasLast_ && start - lastStart_ > 2.0 * lastBlock_ + 0.002);
        hasLast_ = true;
        lastStart_ = start;
        lastBlock_ = block;
        if (!late) return;
        underruns_.fetch_add(1, std::memory_order_relaxed);
        if (recent_ == 0 || end - windowStart_ > kStepWindow) {
            windowStart_ = end;
            recent_ = 0;
        }
        if (++recent_ >= kStepAfter) tooSlow_.store(true, std::memory_order_relaxed);
    }
    // A new buffer size starts a fresh judgement; the count goes on.
    void Restart() {
        hasLast_ = false;
        recent_ = 0;
        tooSlow_.store(false, std::memory_order_relaxed);
    }
    int64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    bool tooSlow() const { return tooSlow_.load(std::memory_order_relaxed); }

  private:
    std::atomic<int64_t> underruns_{0};
    std::atomic<bool> tooSlow_{false};
    bool hasLast_ = false;
    double lastStart_ = 0.0, lastBlock_ = 0.0, windowStart_ = 0.0;
    int recent_ = 0;
};

}  // namespace platform
