#pragma once

#include <atomic>
#include <chrono>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform {

// How long a thread of the sound engine watches for the other side's answer before it sleeps.
// The answers it waits for (a frame's render, the next frame's job) mostly come within tens of
// microseconds, and a sleep and wake cost about that; any longer and the spinning costs a core
// that a busy machine needs for other work.
inline constexpr std::chrono::microseconds kAwaitSpin{10};

inline void CpuRelax() {
#if defined(__SSE2__) || defined(__x86_64__)
    _mm_pause();
#endif
}

// Waits until `word` no longer holds `old` and returns what it holds then: awake for at most
// `spin`, then asleep in the kernel until a notify. The writer must change the word with a
// sequentially consistent store or read-modify-write before it calls notify_one() or
// notify_all(), so that its notify cannot miss a thread just going to sleep.
template <class T>
T AwaitChange(const std::atomic<T>& word, T old, std::chrono::nanoseconds spin = kAwaitSpin) {
    T now = word.load(std::memory_order_acquire);
    if (now != old) return now;
    if (spin.count() > 0) {
        const auto until = std::chrono::steady_clock::now() + spin;
        for (int i = 1;; ++i) {
            CpuRelax();
            now = word.load(std::memory_order_acquire);
            if (now != old) return now;
            if ((i & 15) == 0 && std::chrono::steady_clock::now() >= until) break;
        }
    }
    word.wait(old, std::memory_order_acquire);
    return word.load(std::memory_order_acquire);
}

}  // namespace platform
