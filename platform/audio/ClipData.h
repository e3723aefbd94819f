#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ClipLoadMode {
    Auto,              // short clips decoded whole, long ones (songs) streamed
    DecompressOnLoad,  // always decoded whole
    Streaming,         // always streamed from disk
};

// The immutable audio of one clip, shared by every voice that plays it. A decoded clip holds
// its samples at the mixer rate as 16-bit integers (half the memory of floats; the voice
// converts the few it reads each block); a streamed clip holds only what is needed to open its
// file again, so any number of loaded songs costs almost nothing until one plays.
class ClipData {
  public:
    std::string name;
    std::string path;      // empty for clips made in memory
    int channels = 1;      // 1 or 2: wider files are folded to stereo at decode
    int fileChannels = 1;  // the file's own layout (streaming folds it as it decodes)
    int fileRate = 0;      // the file's own rate, reported as the clip's frequency
    int64_t fileFrames = 0;
    bool streamed = false;
    // Decoded clips: interleaved samples at kAudioSampleRate, each worth `sampleScale` times
    // its integer value. The step is a 16-bit file's own (1 / 32768) unless the audio peaks
    // above full scale, when it widens to fit the peak instead of clipping it.
    std::vector<int16_t> samples;
    float sampleScale = 1.0f / 32768.0f;

    // The rate and length of the data a voice reads: mixer rate when decoded, file rate when
    // streamed (the voice folds the difference into its varispeed step).
    int dataRate() const;
    int64_t dataFrames() const;
    double lengthSeconds() const;
    size_t sampleBytes() const { return samples.capacity() * sizeof(int16_t); }

    // Loads a file, by path or file:// address. Null with a message in `error` when the file
    // is missing, empty, truncated, not audio, or fails to decode.
    static std::shared_ptr<const ClipData> Load(const std::string& path, ClipLoadMode mode,
                                                std::string& error);
    // A clip from samples in memory (generated tones, test fixtures): interleaved, `channels`
    // 1 or 2, at `rate`, resampled to the mixer rate and stored as a decoded file is.
    static std::shared_ptr<const ClipData> FromSamples(std::string name, const float* interleaved,
                                                       int64_t frames, int channels, int rate);

    // Songs longer than this are streamed under ClipLoadMode::Auto.
    static constexpr double kStreamAboveSeconds = 10.0;
    // Files longer than this are streamed whatever the mode.
    static constexpr double kDecodeWholeMaxSeconds = 600.0;
};

// Folds interleaved frames of `from` channels to `to` (1 or 2) channels: mono stays mono,
// wider layouts keep their front left and right.
void FoldChannels(const float* in, int64_t frames, int from, float* out, int to);

// Converts `count` 16-bit samples worth `scale` each to float. Allocates nothing, for the
// audio thread; the SSE and plain forms give the same result to the bit.
void SamplesToFloat(const int16_t* in, size_t count, float scale, float* out);

}  // namespace platform
