/*
 * Finds, decodes and measures the built assets for the tests. A test takes an entry from the
 * manifest, hands its relative path to LoadAudio and passes the filled Audio on to the level and
 * loudness measures. Paths are taken from the built asset folder, except in SourceJson, which
 * reads the source folder. A file that cannot be opened comes back as false or an empty value, so
 * callers check before using the result.
 */
#include "tests/assets/AssetFiles.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace assets_test {

std::string AssetDir() {
    return PULSEHOP_ASSET_DIR;
}

const nlohmann::json& Manifest() {
    static nlohmann::json manifest = [] {
        std::ifstream in(AssetDir() + "/manifest.json");
        if (!in) return nlohmann::json();
        nlohmann::json j;
        in >> j;
        return j;
    }();
    // Stands outside the initialiser so that each test using a missing manifest fails, not just
    // the first one to ask.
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

// The pointer leads into the static manifest, so it stays valid after the call. The first match
// wins.
const nlohmann::json* FindEntry(const std::string& kind, const std::string& name) {
    const nlohmann::json& m = Manifest();
    if (!m.contains("entries")) return nullptr;
    for (const auto& e : m["entries"])
        if (e.value("kind", "") == kind && e.value("name", "") == name) return &e;
    return nullptr;
}

// `c` counts from 0 and must be below `channels`; in stereo, 1 picks samples 1, 3, 5 and so on.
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
    out.format = info.format;
    out.samples.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
    sf_count_t got = sf_readf_float(f, out.samples.data(), info.frames);
    sf_close(f);
    // The header's length sized the buffer; a file that decodes to fewer frames is trimmed, so no
    // made-up silence enters the measures.
    out.samples.resize(size_t(got) * size_t(info.channels));
    return got > 0;
}

// Leaves `samples` alone, so Frames() does not tell the length here; use `frames`.
bool ProbeAudio(const std::string& relPath, Audio& out, int64_t& frames) {
    SF_INFO info{};
    SNDFILE* f = sf_open((AssetDir() + "/" + relPath).c_str(), SFM_READ, &info);
    if (!f) return false;
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.format = info.format;
    frames = info.frames;
    sf_close(f);
    return frames > 0;
}

float RmsDb(const Audio& a) {
    double s = 0.0;
    for (float v : a.samples) s += double(v) * v;
    // The floor of 1e-20 turns silence or an empty clip into -200 dB instead of minus infinity.
    return float(10.0 *
                 std::log10(std::max(s / double(std::max<size_t>(a.samples.size(), 1)), 1e-20)));
}

float PeakAbs(const Audio& a) {
    float p = 0.0f;
    for (float v : a.samples) p = std::max(p, std::fabs(v));
    return p;
}

nlohmann::json SourceJson(const std::string& relPath) {
    std::ifstream in(std::string(PULSEHOP_ASSET_SOURCE_DIR) + "/" + relPath);
    if (!in) return nlohmann::json();
    // With exceptions off, broken JSON gives a discarded value, on which `contains` is false.
    return nlohmann::json::parse(in, nullptr, false);
}

Loudness MeasureLoudness(const Audio& a) {
    Loudness m;
    ebur128_state* st =
        ebur128_init(static_cast<unsigned>(a.channels), static_cast<unsigned long>(a.sampleRate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!st || a.Frames() == 0) return m;
    const unsigned long block = static_cast<unsigned long>(a.sampleRate) * 4 / 10;
    // Integrated loudness is built from whole 400 ms blocks, 19200 frames at 48 kHz. A shorter
    // clip has none, so it is measured over its own length: 12000 frames make a 250 ms window.
    const bool shortClip = a.Frames() < block;
    const unsigned long ms =
        static_cast<unsigned long>(std::ceil(1000.0 * double(a.Frames()) / a.sampleRate));
    if (shortClip) ebur128_set_max_window(st, std::max(ms, 1ul));
    ebur128_add_frames_float(st, a.samples.data(), a.Frames());
    double out = -HUGE_VAL;
    if (shortClip)
        ebur128_loudness_window(st, ms, &out);
    else
        ebur128_loudness_global(st, &out);
    // Silence yields minus infinity, which would spoil comparisons; -70 stands in for it.
    m.lufs = std::isfinite(out) ? out : -70.0;
    double peak = 0.0;
    for (int c = 0; c < a.channels; ++c) {
        double p = 0.0;
        ebur128_true_peak(st, static_cast<unsigned>(c), &p);
        peak = std::max(peak, p);
    }
    // The loudest channel decides: a peak of 0.5 is about -6 dB.
    m.truePeakDb = peak > 0.0 ? 20.0 * std::log10(peak) : -100.0;
    ebur128_destroy(&st);
    return m;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int st = pclose(p);
    // A shell ended by a signal has no exit code and gives -1, like a command that could not be
    // started.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
    // reopens: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace assets_test
