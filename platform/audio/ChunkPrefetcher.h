#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Decodes a sound file ahead of one sequential reader, on worker threads that each hold their
// own handle on the file: fixed chunks of the file just after where the reader is (the first
// ones again past the end, for a song that loops). A worker reads a span of consecutive chunks
// straight through and the next worker the span after it, so that a worker seeks (about a
// millisecond with Vorbis) once a span rather than once a chunk. Only for files whose seeks
// land on exactly the samples a straight read gives there (SoundFile::exactSeek): a chunk then
// holds the same data whoever decodes it, and the reader gets the same samples whether it
// takes them from here or decodes them itself. Once a worker meets damage in the file, the
// reader reads everything itself, so that it fails where a straight read fails.
// Used where a song is decoded much faster than it plays (headless runs without drawing),
// when one thread cannot decode as fast as the frames consume it.
class ChunkPrefetcher {
  public:
    static constexpr int64_t kChunkFrames = 16384;
    static constexpr int64_t kSpanChunks = 4;

    // `fileFrames`: the file's length as its header gives it (only sets how chunks wrap).
    ChunkPrefetcher(std::string path, int64_t fileFrames, int fileChannels, int workers,
                    int chunksAhead = 3 * kSpanChunks);
    ~ChunkPrefetcher();
    ChunkPrefetcher(const ChunkPrefetcher&) = delete;
    ChunkPrefetcher& operator=(const ChunkPrefetcher&) = delete;

    // Copies up to `count` frames from file frame `pos` on into `out` (the file's channel
    // layout): the number copied, 0 at the end of the file, -1 when that part is not decoded
    // here (yet, or its decoding failed: the reader then reads the file itself). The reader
    // having got here, the chunks after `pos` are decoded next.
    int64_t Take(int64_t pos, float* out, int64_t count);
    // The reader continues from `pos` (after a seek).
    void MoveTo(int64_t pos);

  private:
    enum class State { Empty, Busy, Ready, Failed };
    struct Slot {
        int64_t chunk = -1;
        State state = State::Empty;
        int64_t frames = 0;  // decoded
        bool end = false;    // the file ends in this chunk
        std::vector<float> data;
    };
    void Work(int worker);
    // Under mutex_: the chunk `i` places after the reader's.
    int64_t Wanted(int i) const { return (readerChunk_ + i) % chunks_; }
    bool IsWanted(int64_t chunk) const;
    void SetReaderChunk(int64_t chunk);

    const std::string path_;
    const int channels_;
    const int64_t chunks_;
    const int ahead_;
    std::mutex mutex_;
    std::condition_variable work_;  // the reader moved on: new chunks are wanted
    std::condition_variable done_;  // a chunk is decoded
    int64_t readerChunk_ = 0;
    bool quit_ = false;
    bool failed_ = false;  // a worker met damage: the reader reads everything itself
    std::vector<Slot> slots_;
    std::vector<int64_t> spans_;  // the span each worker is reading, -1 for none
    std::vector<std::thread> workers_;
};

}  // namespace platform
