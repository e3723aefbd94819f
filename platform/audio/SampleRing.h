#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace platform {

// Single-producer single-consumer ring of floats with bulk copies, for handing rendered audio
// from the device callback to the main thread (the WAV writer) without locks or allocation.
class SampleRing {
  public:
    explicit SampleRing(size_t capacity) : data_(capacity) {}

    // Producer: writes as much of `in` as fits; returns how many samples were written.
    size_t Write(const float* in, size_t count) {
        size_t head = head_.load(std::memory_order_relaxed);
        size_t free = data_.size() - (head - tail_.load(std::memory_order_acquire));
        count = std::min(count, free);
        for (size_t i = 0; i < count;) {
            size_t at = (head + i) % data_.size();
            size_t n = std::min(count - i, data_.size() - at);
            std::copy(in + i, in + i + n, data_.begin() + static_cast<std::ptrdiff_t>(at));
            i += n;
        }
        head_.store(head + count, std::memory_order_release);
        return count;
    }

    // Consumer: appends everything available to `out`.
    void ReadAll(std::vector<float>& out) {
        size_t tail = tail_.load(std::memory_order_relaxed);
        size_t head = head_.load(std::memory_order_acquire);
        for (size_t i = tail; i != head; ++i) out.push_back(data_[i % data_.size()]);
        tail_.store(head, std::memory_order_release);
    }

  private:
    std::vector<float> data_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace platform
