#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>

namespace assets_test {

std::string AssetDir() { return PULSEHOP_ASSET_DIR; }

const nlohmann::json& Manifest() {
    static nlohmann::json manifest = [] {
        std::ifstream in(AssetDir() + "/manifest.json");
        if (!in) return nlohmann::json();
        nlohmann::json j;
        in >> j;
        return j;
    }();
    EXPECT_TRUE(manifest.contains("entries")) << "no manifest at " << AssetDir();
    return manifest;
}

std::vector<nlohmann::json> EntriesOfKind(const std::string& kind) {
    std::vector<nlohmann::json> out;
    const nlohmann::json& m = Manifest();
    if (!m.contains("entries")) return out;
    for (const auto& e : m["entries"])
        if (e.value("kind", "") == kind) out.push_back(e);
    return out;
}

const nlohmann::json* FindEntry(const std::string& kind, const std::string& name) {
    const nlohmann::json& m = Manifest();
    if (!m.contains("entries")) return nullptr;
    for (const auto& e : m["entries"])
        if (e.value("kind", "") == kind && e.value("name", "") == name) return &e;
    return nullptr;
}

std::vector<float> Audio::Channel(int c) const {
    std::vector<float> out(Frames());
    for (size_t i = 0; i < out.size(); ++i) out[i] = samples[i * size_t(channels) + size_t(c)];
    return out;
}

bool LoadAudio(const std::string& relPath, Audio& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open((AssetDir() + "/" + relPath).c_str(), SFM_READ, &info);
    if (!f) return false;
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.samples.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
    sf_count_t got = sf_readf_float(f, out.samples.data(), info.frames);
    sf_close(f);
    out.samples.resize(size_t(got) * size_t(info.channels));
    return got > 0;
}

float RmsDb(const Audio& a) {
    double s = 0.0;
    for (float v : a.samples) s += double(v) * v;
    return float(10.0 * std::log10(std::max(s / double(std::max<size_t>(a.samples.size(), 1)), 1e-20)));
}

float PeakAbs(const Audio& a) {
    float p = 0.0f;
    for (float v : a.samples) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace assets_test
