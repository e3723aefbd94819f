#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class StreamReader;

// Keeps every playing stream's ring topped up. With a real device it runs its own thread,
// waking every few milliseconds (the rings hold over a second, so it never needs a signal from
// the audio thread). Headless, it has no thread: the frame loop calls Service() just before it
// pulls the mixer, so a run decodes exactly the same data at the same moments every time.
class StreamDecoder {
  public:
    explicit StreamDecoder(bool threaded);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    void Add(std::shared_ptr<StreamReader> reader);
    void Remove(const StreamReader* reader);
    // Tops up every ring once (the thread does this itself; headless callers call it).
    void Service();
    // Asks the thread to decode now (after a start or seek) rather than at its next tick.
    void Wake() { wake_.notify_all(); }
    bool threaded() const { return thread_.joinable(); }

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<StreamReader>> readers_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace platform
