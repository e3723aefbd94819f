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
    std::vector<float> samples;  // interleaved
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
    std::vector<float> Channel(int c) const;
};
bool LoadAudio(const std::string& relPath, Audio& out);

float RmsDb(const Audio& a);
float PeakAbs(const Audio& a);

}  // namespace assets_test
