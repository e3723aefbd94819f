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

    // Null and a message in `error` when the file cannot be used.
    static std::unique_ptr<SoundFile> Open(const std::string& path, std::string& error);

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Frames the header promises (libsndfile's count; for compressed formats its estimate).
    int64_t frames() const { return frames_; }
    const std::string& formatName() const { return formatName_; }

    // Reads up to `count` interleaved frames in the file's own channel layout; returns the number
    // read, 0 at the end, -1 on a decoding error (see LastError()).
    int64_t Read(float* out, int64_t count);
    bool Seek(int64_t frame);
    std::string LastError() const;

  private:
    SoundFile() = default;
    sf_private_tag* file_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
    std::string formatName_;
};

}  // namespace platform
