#pragma once
// Reading and writing audio through libsndfile. Songs go out as Ogg Vorbis, effects and voices
// as 16-bit WAV (short clips that the game wants to start without decoding latency).

#include <string>
#include <vector>

namespace tools {

enum class AudioFormat { OggVorbis, Wav16 };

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
