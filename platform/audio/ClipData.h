#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ClipLoadMode {
    Auto,              // short clips decoded (on first play where the file allows), songs streamed
    DecompressOnLoad,  // always decoded whole, at load, and kept
    Streaming,         // always streamed from disk
};

// The decoded audio of a clip: interleaved samples at kAudioSampleRate, each worth `scale`
// times its integer value. The step is a 16-bit file's own (1 / 32768) unless the audio peaks
// above full scale, when it widens to fit the peak instead of clipping it. Shared by the clip
// and by each voice playing it; the audio thread reads it through a plain pointer while the
// main thread holds a reference for it, so it is only ever freed off the audio thread.
struct ClipSamples {
    std::vector<int16_t> data;
    float scale = 1.0f / 32768.0f;
    int64_t frames = 0;
    size_t bytes() const { return data.capacity() * sizeof(int16_t); }
};

// The audio of one clip, shared by every voice that plays it. A streamed clip holds only what
// is needed to open its file again, so any number of loaded songs costs almost nothing until
// one plays. A decoded clip holds its samples at the mixer rate as 16-bit integers (half the
// memory of floats; the voice converts the few it reads each block).
//
// A decoded clip may also be decoded on demand: loaded from a file whose header gives its
// exact length, it reads only the header at load (so its length, rate and layout are known at
// once) and decodes when it is first played, on the thread that plays it, before the voice
// starts. Such clips share one budget of decoded memory; past it, the least recently played
// ones that no voice holds give their samples back, to be decoded again when next played.
// Short clips (below kResidentBelowSeconds) and clips loaded with DecompressOnLoad are
// decoded at load and stay in memory.
//
// Everything here is fixed at load except what is in memory of an on-demand clip, which any
// thread but the audio thread may change through Samples() and the budget calls.
class ClipData {
  public:
    ClipData();
    ~ClipData();
    ClipData(const ClipData&) = delete;
    ClipData& operator=(const ClipData&) = delete;

    std::string name;
    std::string path;      // empty for clips made in memory
    int channels = 1;      // 1 or 2: wider files are folded to stereo at decode
    int fileChannels = 1;  // the file's own layout (streaming folds it as it decodes)
    int fileRate = 0;      // the file's own rate, reported as the clip's frequency
    int64_t fileFrames = 0;
    bool exactSeek = false;  // see SoundFile::exactSeek
    bool streamed = false;
    // Decoded clips: frames at the mixer rate, known before the samples are for an on-demand
    // clip.
    int64_t decodedFrames = 0;

    // The rate and length of the data a voice reads: mixer rate when decoded, file rate when
    // streamed (the voice folds the difference into its varispeed step).
    int dataRate() const;
    int64_t dataFrames() const;
    double lengthSeconds() const;

    // Decoded when first played, and given back past the budget.
    bool onDemand() const { return slot_ != nullptr; }
    // Whether the samples are in memory now (always, for a decoded clip that is not on demand).
    bool resident() const;
    // What the samples take in memory now.
    size_t sampleBytes() const;

    // The samples of a decoded clip, decoded first if they are not in memory, and marked as
    // played just now. Never call on the audio thread (it may read a file and allocate). Null
    // when the file has gone, been damaged or changed since the clip was loaded; `error` then
    // says why the first time in a row it fails, and stays empty on the failures after that,
    // so a caller that reports what it is given reports each failing clip once.
    std::shared_ptr<const ClipSamples> Samples(std::string& error) const;
    // The same for a thread that loads clips ahead of their use: decodes the samples if they
    // are not in memory, but gives back no other clip's, so nothing is freed there; the next
    // play or TrimDecoded() on the main thread brings the total back within the budget. False
    // when the file cannot be decoded, with the reason in `error` as Samples() gives it.
    bool Preload(std::string& error) const;

    // Loads a file, by path or file:// address. Null with a message in `error` when the file
    // is missing, empty, truncated, not audio, or fails to decode.
    static std::shared_ptr<const ClipData> Load(const std::string& path, ClipLoadMode mode,
                                                std::string& error);
    // The same for a thread that loads clips ahead of their use: an on-demand clip is decoded
    // there and then (Preload), and one whose body does not decode is refused, as it would be
    // when decoded at load.
    static std::shared_ptr<const ClipData> LoadAhead(const std::string& path, ClipLoadMode mode,
                                                     std::string& error);
    // A clip from samples in memory (generated tones, test fixtures): interleaved, `channels`
    // 1 or 2, at `rate`, resampled to the mixer rate and stored as a decoded file is.
    static std::shared_ptr<const ClipData> FromSamples(std::string name, const float* interleaved,
                                                       int64_t frames, int channels, int rate);

    // The budget for the samples of on-demand clips, process-wide; 0 for no limit. The
    // default is kDefaultDecodedBudget, or PULSEHOP_CLIP_BUDGET_MB from the environment.
    // Lowering it gives back what is over at once (as far as voices allow).
    static void SetDecodedBudget(size_t bytes);
    static size_t decodedBudget();
    // What the samples of on-demand clips take now, those being played included.
    static size_t decodedBytes();
    // Gives back the samples of the least recently played on-demand clips that no voice holds
    // until the rest fit the budget. Samples() does this itself; the mixer calls it when
    // voices let go of clips.
    static void TrimDecoded();

    // Songs longer than this are streamed under ClipLoadMode::Auto.
    static constexpr double kStreamAboveSeconds = 10.0;
    // Files longer than this are streamed whatever the mode.
    static constexpr double kDecodeWholeMaxSeconds = 600.0;
    // Under ClipLoadMode::Auto, clips shorter than this are decoded at load and stay: clicks,
    // ticks and quick hits, which cost little (the game's come to 0.3 MB) and must sound on the
    // frame they are asked for even from a cold disk. Longer ones decode in well under a
    // millisecond, and those played often stay within the budget by being played often.
    static constexpr double kResidentBelowSeconds = 0.5;
    static constexpr size_t kDefaultDecodedBudget = size_t{8} << 20;

  private:
    friend class ClipCache;
    std::shared_ptr<const ClipSamples> Acquire(std::string& error, bool trim) const;
    struct Slot;
    std::shared_ptr<const ClipSamples> samples_;  // decoded at load: here for good
    std::unique_ptr<Slot> slot_;                  // on demand: what is in memory, and its place
};

// Folds interleaved frames of `from` channels to `to` (1 or 2) channels: mono stays mono,
// wider layouts keep their front left and right.
void FoldChannels(const float* in, int64_t frames, int from, float* out, int to);

// Converts `count` 16-bit samples worth `scale` each to float. Allocates nothing, for the
// audio thread; the SSE and plain forms give the same result to the bit.
void SamplesToFloat(const int16_t* in, size_t count, float scale, float* out);

}  // namespace platform
