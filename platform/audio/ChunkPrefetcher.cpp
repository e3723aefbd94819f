#include "platform/audio/ChunkPrefetcher.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/SoundFile.h"

namespace platform {

ChunkPrefetcher::ChunkPrefetcher(std::string path, int64_t fileFrames, int fileChannels,
                                 int workers, int chunksAhead)
    : path_(std::move(path)),
      channels_(std::max(1, fileChannels)),
      chunks_(std::max<int64_t>(1, (fileFrames + kChunkFrames - 1) / kChunkFrames)),
      ahead_(static_cast<int>(std::clamp<int64_t>(chunksAhead, 1, chunks_))) {
    // The reader's own chunk, the ones ahead of it, and one per worker to decode into while
    // the reader is still on an old one.
    slots_.resize(static_cast<size_t>(ahead_ + 1 + std::max(0, workers)));
    for (Slot& s : slots_) s.data.resize(static_cast<size_t>(kChunkFrames * channels_));
    spans_.assign(static_cast<size_t>(std::max(0, workers)), -1);
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this, i] { Work(i); });
}

ChunkPrefetcher::~ChunkPrefetcher() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    work_.notify_all();
    for (auto& t : workers_) t.join();
}

bool ChunkPrefetcher::IsWanted(int64_t chunk) const {
    int64_t d = (chunk - readerChunk_ + chunks_) % chunks_;
    return chunk >= 0 && d <= ahead_;
}

void ChunkPrefetcher::SetReaderChunk(int64_t chunk) {
    chunk = std::clamp<int64_t>(chunk, 0, chunks_ - 1);
    if (chunk == readerChunk_) return;
    readerChunk_ = chunk;
    work_.notify_all();
}

void ChunkPrefetcher::MoveTo(int64_t pos) {
    std::lock_guard lock(mutex_);
    SetReaderChunk(pos / kChunkFrames);
}

int64_t ChunkPrefetcher::Take(int64_t pos, float* out, int64_t count) {
    if (pos < 0 || count <= 0) return -1;
    const int64_t chunk = pos / kChunkFrames;
    std::unique_lock lock(mutex_);
    SetReaderChunk(chunk);
    // A chunk a worker is decoding is ready sooner than the reader could decode it itself
    // (which would also cost it a seek).
    done_.wait(lock, [&] {
        return std::none_of(slots_.begin(), slots_.end(), [&](const Slot& s) {
            return s.chunk == chunk && s.state == State::Busy;
        });
    });
    if (failed_) return -1;
    for (const Slot& s : slots_) {
        if (s.chunk != chunk || s.state != State::Ready) continue;
        const int64_t offset = pos - chunk * kChunkFrames;
        if (offset >= s.frames) return s.end ? 0 : -1;
        const int64_t n = std::min(count, s.frames - offset);
        std::memcpy(out, s.data.data() + offset * channels_,
                    static_cast<size_t>(n * channels_) * sizeof(float));
        return n;
    }
    return -1;
}

void ChunkPrefetcher::Work(int worker) {
    std::unique_ptr<SoundFile> file;
    int64_t filePos = -1;  // where the handle is, -1 when unknown
    int64_t& span = spans_[static_cast<size_t>(worker)];
    std::unique_lock lock(mutex_);
    while (!quit_ && !failed_) {
        // The next chunk of this worker's span if it is wanted and free, else the nearest chunk
        // ahead that nobody holds or decodes, in a span no other worker is reading. The reader
        // decodes its own chunk itself when it has to: it is already there.
        auto free = [&](int64_t c) {
            return std::none_of(slots_.begin(), slots_.end(), [&](const Slot& s) {
                return s.chunk == c && s.state != State::Empty;
            });
        };
        int64_t chunk = -1;
        const int64_t next = filePos >= 0 ? filePos / kChunkFrames : -1;
        if (span >= 0 && next >= 0 && next / kSpanChunks == span && IsWanted(next) &&
            next != readerChunk_ && free(next)) {
            chunk = next;
        }
        for (int i = 1; i <= ahead_ && chunk < 0; ++i) {
            const int64_t c = Wanted(i);
            const int64_t cs = c / kSpanChunks;
            const bool taken = std::any_of(spans_.begin(), spans_.end(), [&](int64_t other) {
                return &other != &span && other == cs;
            });
            if (!taken && free(c)) chunk = c;
        }
        Slot* slot = nullptr;
        if (chunk >= 0)
            for (Slot& s : slots_)
                if (s.state != State::Busy && (s.state == State::Empty || !IsWanted(s.chunk))) {
                    slot = &s;
                    break;
                }
        if (!slot) {
            span = -1;
            work_.wait(lock);
            continue;
        }
        span = chunk / kSpanChunks;
        slot->chunk = chunk;
        slot->state = State::Busy;
        slot->frames = 0;
        slot->end = false;
        lock.unlock();

        bool ok = true, end = false;
        int64_t frames = 0;
        const int64_t start = chunk * kChunkFrames;
        if (!file) {
            std::string why;
            file = SoundFile::Open(path_, why, /*checkEnd=*/false);
            filePos = file ? 0 : -1;
        }
        if (!file || (filePos != start && !file->Seek(start))) {
            ok = false;
            filePos = -1;
        }
        while (ok && frames < kChunkFrames) {
            int64_t n = file->Read(slot->data.data() + frames * channels_, kChunkFrames - frames);
            if (n < 0) ok = false;
            if (n <= 0) {
                end = n == 0;
                break;
            }
            frames += n;
        }
        // A chunk cut short before the file's last one is damage the decoder skipped.
        if (ok && frames < kChunkFrames && chunk != chunks_ - 1) ok = false;
        filePos = ok ? start + frames : -1;

        lock.lock();
        slot->frames = frames;
        slot->end = end;
        slot->state = ok ? State::Ready : State::Failed;
        // A worker that met damage in the file may have read past it where a straight read
        // stops (or the other way round): from then on the reader reads the file itself.
        if (!ok) {
            failed_ = true;
            work_.notify_all();
        }
        done_.notify_all();
    }
}

}  // namespace platform
