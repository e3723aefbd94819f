#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/ClipData.h"

namespace platform {

// An audio asset. Songs (over ten seconds) are streamed from their file while they play, so
// loading many of them costs next to nothing. Short sounds are decoded whole: the shortest at
// load, the rest from WAV, AIFF or FLAC files when first played (a second of audio decodes in
// a fraction of a millisecond), and they share a budget of memory past which the least
// recently played give their samples back (see ClipData). Either way the clip's length, rate
// and layout are known from the load on.
class AudioClip {
  public:
    // Loads a WAV, FLAC, Ogg Vorbis/Opus or MP3 file from a local path. On failure (missing,
    // empty, truncated, not audio) logs one error naming the file and the reason, and returns
    // null. A file decoded when first played that has gone bad by then plays as silence, with
    // one error.
    // A clip prefetched (below) is taken from the loader, waiting for its decode if need be.
    static std::shared_ptr<AudioClip> Load(const std::string& path,
                                           ClipLoadMode mode = ClipLoadMode::Auto);
    // Starts loading `paths` on helper threads, each decoded whole (also a clip that would
    // otherwise decode when first played), for a later Load of the same path and mode to take
    // at no cost to its frame. For the sounds a game's scenes will build with.
    static void Prefetch(const std::vector<std::string>& paths,
                         ClipLoadMode mode = ClipLoadMode::Auto);
    // The same, decoded on a worker thread (also a clip that would otherwise decode when first
    // played); `done` runs on the main thread during a later frame with the clip, or null after
    // a logged error. For a player's own song picked at run time, so that a large file never
    // stalls the frame.
    static void LoadAsync(const std::string& path,
                          std::function<void(std::shared_ptr<AudioClip>)> done,
                          ClipLoadMode mode = ClipLoadMode::Auto);
    // A clip from samples in memory: interleaved floats, 1 or 2 channels, at `frequency` Hz.
    static std::shared_ptr<AudioClip> Create(std::string name, const std::vector<float>& samples,
                                             int channels, int frequency);

    explicit AudioClip(std::shared_ptr<const ClipData> data) : data_(std::move(data)) {}

    const std::string& name() const { return data_->name; }
    // Length in seconds, sample frames per channel and rate of the original audio.
    float length() const { return static_cast<float>(data_->lengthSeconds()); }
    int samples() const { return static_cast<int>(data_->fileFrames); }
    int frequency() const { return data_->fileRate; }
    int channels() const { return data_->fileChannels; }
    bool streamed() const { return data_->streamed; }

    const std::shared_ptr<const ClipData>& data() const { return data_; }

  private:
    std::shared_ptr<const ClipData> data_;
};

}  // namespace platform
