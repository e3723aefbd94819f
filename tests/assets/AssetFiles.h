#pragma once
// Access to the generated assets for the tests: the manifest, decoded audio, atlas images.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace assets_test {

std::string AssetDir();
const nlohmann::json& Manifest();  // parsed once; fails the test if missing
std::vector<nlohmann::json> EntriesOfKind(const std::string& kind);
const nlohmann::json* FindEntry(const std::string& kind, const std::string& name);

struct Audio {
    int sampleRate = 0, channels = 0;
    int format = 0;              // libsndfile's SF_FORMAT_* of the file
    std::vector<float> samples;  // interleaved
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    std::vector<float> Channel(int c) const;
};
bool LoadAudio(const std::string& relPath, Audio& out);
// The header only (rate, channels, format); `frames` its length. Decodes nothing.
bool ProbeAudio(const std::string& relPath, Audio& out, int64_t& frames);

float RmsDb(const Audio& a);
float PeakAbs(const Audio& a);

// The source folder's JSON files (scores, recipes, voice lines), for what they declare.
nlohmann::json SourceJson(const std::string& relPath);

// Integrated loudness (EBU R128) and true peak of decoded audio through libebur128; a clip
// shorter than one 400 ms block is one block over its own length.
struct Loudness {
    double lufs = -70.0, truePeakDb = -100.0;
};
Loudness MeasureLoudness(const Audio& a);

// Runs a command and returns its exit status and everything it printed (both streams).
struct CommandResult {
    int status = -1;
    std::string output;
};
CommandResult RunCommand(const std::string& command);
std::string ShellQuote(const std::string& s);

}  // namespace assets_test
