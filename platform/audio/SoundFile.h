#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sf_private_tag;

namespace platform {

// A readable audio file (WAV, FLAC, Ogg Vorbis/Opus, MP3 through libsndfile). Open() checks what
// can be checked cheaply up front, so that a missing, empty or foreign file is refused with a
// message a player can act on rather than failing later on the decoder thread.
class SoundFile {
  public:
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Null and a message in `error` when the file cannot be used. `checkEnd` also decodes the
    // file's last part, to refuse a truncated file up front; a file already checked that way
    // (a song being streamed after its load) can skip it.
    static std::unique_ptr<SoundFile> Open(const std::string& path, std::string& error,
                                           bool checkEnd = true);
    // The same check on a file opened without it, before anything is read: false with the
    // message Open() would give. Afterwards the file reads from its start.
    bool CheckEnd(std::string& error);

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Frames the header promises (libsndfile's count; for compressed formats its estimate).
    int64_t frames() const { return frames_; }
    const std::string& formatName() const { return formatName_; }
    // Whether Seek() lands on exactly the samples a straight read gives there: PCM, FLAC and
    // Vorbis; not MP3 or Opus, whose decoders start again from a nearby frame.
    bool exactSeek() const { return exactSeek_; }

    // Reads up to `count` interleaved frames in the file's own channel layout; returns the number
    // read, 0 at the end, -1 on a decoding error (see LastError()).
    int64_t Read(float* out, int64_t count);
    // Moves to `frame`: what Read() gives from there is what a straight read from the start
    // gives there, sample for sample (so a song decoded in parts, or sought in and out of,
    // sounds the same every time). Not for MP3 or Opus: see exactSeek().
    bool Seek(int64_t frame);
    // Vorbis: a seek starts from a fresh handle on the file, which takes about half a
    // millisecond to open. One opened ahead (on any thread, with OpenSpare(), which touches no
    // SoundFile) and handed over with AdoptSpare() makes the next seek cheap.
    struct CloseHandle {
        void operator()(sf_private_tag* handle) const;
    };
    using Spare = std::unique_ptr<sf_private_tag, CloseHandle>;
    bool wantsSpare() const { return vorbis_ && !spare_; }
    static Spare OpenSpare(const std::string& path);
    void AdoptSpare(Spare handle);
    std::string LastError() const;

  private:
    SoundFile() = default;
    sf_private_tag* file_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    std::string formatName_;
    std::string path_;
    bool exactSeek_ = false;
    bool vorbis_ = false;
    bool fresh_ = false;  // opened and not yet read or sought in
    Spare spare_;         // Vorbis: a fresh handle for the next seek
};

}  // namespace platform
