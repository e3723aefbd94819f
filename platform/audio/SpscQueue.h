#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace platform {

// Single-producer single-consumer ring of fixed capacity. Neither side ever blocks or
// allocates after construction, so the audio thread may sit on either end.
//
// The producer may stage several items and publish them together with Publish(): the consumer
// then sees a frame's commands all at once, so that two sounds started in the same frame start
// in the same audio block.
template <typename T>
class SpscQueue {
  public:
    explicit SpscQueue(size_t capacityPow2) : items_(capacityPow2), mask_(capacityPow2 - 1) {}

    // Producer: stages an item; false when the ring is full (the item is dropped).
    bool Push(const T& item) {
        size_t head = staged_;
        if (head - tail_.load(std::memory_order_acquire) >= items_.size()) return false;
        items_[head & mask_] = item;
        staged_ = head + 1;
        return true;
    }
    // Producer: makes every staged item visible to the consumer.
    void Publish() { head_.store(staged_, std::memory_order_release); }
    bool PushAndPublish(const T& item) {
        if (!Push(item)) return false;
        Publish();
        return true;
    }

    // Consumer.
    bool Pop(T& out) {
        size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        out = items_[tail & mask_];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    size_t Capacity() const { return items_.size(); }

  private:
    std::vector<T> items_;
    size_t mask_;
    size_t staged_ = 0;  // producer only
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace platform
