#pragma once

#include <cstdint>
#include <string>

struct sf_private_tag;

namespace platform {

// Writes the mixed output of a run to a 16-bit stereo WAV file at the mixer rate, block by
// block, so a long run never holds its audio in memory. Samples beyond full scale are clipped
// the way a sound card would clip them.
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False with a message when the file cannot be created.
    bool Open(const std::string& path, std::string& error);
    bool Write(const float* interleaved, int64_t frames);
    // Finishes the header; safe to call twice.
    void Close();
    bool isOpen() const { return file_ != nullptr; }
    int64_t framesWritten() const { return frames_; }
    const std::string& path() const { return path_; }

  private:
    sf_private_tag* file_ = nullptr;
    int64_t frames_ = 0;
    std::string path_;
};

}  // namespace platform
