#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class StreamReader;

// Keeps every playing stream's ring topped up, in one of two ways:
// - threaded (a real device): its own thread, waking every few milliseconds (the rings hold
//   over a second, so it never needs a signal from the audio thread);
// - pipelined (driven by frames): the frame loop calls Service() just before it pulls the
//   mixer, so a run decodes exactly the same data at the same moments every time, and a helper
//   thread decodes ahead of the rings between pulls, while the frame runs, so that Service()
//   mostly hands those blocks over. The helper decides nothing the frame may still change (see
//   StreamReader::FillAhead), so the mixer sees exactly the data it would see without it.
class StreamDecoder {
  public:
    // Blocks a pipelined decoder's readers hold past their ring: about 3 s of a 44.1 kHz
    // song, so that the helper can be held up for a few milliseconds (a busy machine) without
    // the frame having to decode.
    static constexpr int kAheadBlocks = 128;
    // With decode workers the song's next stretches are decoded already, and the helper only
    // copies them: a short lead does, and saves the memory of holding them twice.
    static constexpr int kAheadBlocksWithWorkers = 16;

    explicit StreamDecoder(bool threaded);
    // Worker threads a song of a run many times faster than real time gets (see
    // ChunkPrefetcher): the frame loop and the helper take two cores, and on a machine with
    // many to spare two workers (three decoders in all) keep ahead of the fastest runs; none
    // below four cores.
    static int DecodeWorkers();
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    void Add(std::shared_ptr<StreamReader> reader);
    void Remove(const StreamReader* reader);
    // Tops up every ring once (the thread does this itself; headless callers call it). With
    // `frames`, the mixer's next render: each ring only as far as that render may read (at
    // the fastest playback), and the helper brings the rest.
    void Service(int frames = 0);
    // Asks the thread to decode now (after a start or seek) rather than at its next tick.
    void Wake() { wake_.notify_all(); }
    bool threaded() const { return !pipelined_; }
    bool pipelined() const { return pipelined_; }
    // Pipelined: the rings have room again (after a pull); the helper decodes ahead.
    void Kick();

  private:
    void Run();
    void RunPipelined();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<StreamReader>> readers_;
    std::atomic<bool> quit_{false};
    bool pipelined_ = false;
    static constexpr uint32_t kRendersPerKick = 4;
    uint32_t renders_ = 0;            // the renders' side
    std::atomic<uint32_t> kicks_{0};  // wake-ups of the helper so far
    std::atomic<bool> haveReaders_{false};
    std::thread thread_;
};

}  // namespace platform
