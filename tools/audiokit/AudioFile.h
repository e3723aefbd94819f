#pragma once
// Reading and writing audio through libsndfile. What the game plays goes out as Ogg Vorbis (a
// tenth of the size of 16-bit WAV), except looping clips, which go out as 16-bit FLAC: a lossy
// codec blurs a stream's first and last block, and a loop's wrap must join sample for sample.

#include <string>
#include <vector>

namespace tools {

enum class AudioFormat { OggVorbis, Wav16, Flac16 };

// Vorbis quality (libsndfile's 0..1 scale) of effects and voices, and of the songs: the
// songs carry most of the bytes, so they sit a little lower; both stay clean of audible
// artefacts on this material.
constexpr double kClipVorbisQuality = 0.4;
constexpr double kSongVorbisQuality = 0.3;

struct AudioData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// Returns false and fills error on failure; the file is written whole or not at all
// (a temporary name is renamed into place), so an interrupted build leaves no half file.
bool WriteAudio(const std::string& path, const AudioData& data, AudioFormat format,
                std::string& error, double vorbisQuality = 0.5);
bool ReadAudio(const std::string& path, AudioData& out, std::string& error);

// Interleaves two planar channels.
AudioData MakeStereo(const std::vector<float>& l, const std::vector<float>& r, int sampleRate);

}  // namespace tools
