#pragma once
// Signal helpers for the audio tests: tones in, measurements out.

#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/ClipData.h"
#include "tests/support/TempFolder.h"

namespace audio_test {

inline std::vector<float> Sine(double hz, double seconds, double amp = 1.0, int rate = 48000,
                               int channels = 1) {
    auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> s(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        float v = static_cast<float>(amp * std::sin(2 * std::numbers::pi * hz * i / rate));
        for (int c = 0; c < channels; ++c) s[i * channels + c] = v;
    }
    return s;
}

inline std::shared_ptr<const platform::ClipData> SineClip(double hz, double seconds,
                                                          double amp = 1.0, int rate = 48000) {
    auto s = Sine(hz, seconds, amp, rate);
    return platform::ClipData::FromSamples("sine", s.data(), static_cast<int64_t>(s.size()), 1,
                                           rate);
}

// Sets the process-wide budget of decoded clips for a scope and puts the old one back.
struct DecodedBudget {
    size_t saved = platform::ClipData::decodedBudget();
    explicit DecodedBudget(size_t bytes) { platform::ClipData::SetDecodedBudget(bytes); }
    ~DecodedBudget() { platform::ClipData::SetDecodedBudget(saved); }
    DecodedBudget(const DecodedBudget&) = delete;
    DecodedBudget& operator=(const DecodedBudget&) = delete;
};

// Renders `seconds` in frames of `frameSeconds`, each frame publishing the commands first and
// taking what the render left for the main thread to read after it, as the headless frame
// loop does. Returns interleaved stereo.
inline std::vector<float> Mix(platform::AudioEngine& engine, double seconds,
                              double frameSeconds = 1.0 / 40.0) {
    std::vector<float> out;
    auto frames = static_cast<int>(std::lround(seconds * platform::kAudioSampleRate));
    int perFrame = static_cast<int>(std::lround(frameSeconds * platform::kAudioSampleRate));
    std::vector<float> buf(static_cast<size_t>(perFrame) * 2);
    for (int done = 0; done < frames; done += perFrame) {
        int n = std::min(perFrame, frames - done);
        engine.EndFrame();
        engine.RenderSynchronous(buf.data(), n);
        engine.Latch();
        out.insert(out.end(), buf.begin(), buf.begin() + n * 2);
    }
    return out;
}

inline std::vector<float> Channel(const std::vector<float>& stereo, int c, size_t from = 0,
                                  size_t to = SIZE_MAX) {
    std::vector<float> m;
    for (size_t i = from; i < stereo.size() / 2 && i < to; ++i) m.push_back(stereo[2 * i + c]);
    return m;
}

inline double Rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(s / x.size());
}

// Amplitude of the component at `hz` (Goertzel over the whole buffer).
inline double ToneLevel(const std::vector<float>& x, double hz, int rate = 48000) {
    double w = 2 * std::numbers::pi * hz / rate, re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        re += x[i] * std::cos(w * i);
        im -= x[i] * std::sin(w * i);
    }
    return 2 * std::hypot(re, im) / std::max<size_t>(1, x.size());
}

// Frequency from upward zero crossings, with linear interpolation at each crossing.
inline double ZeroCrossingHz(const std::vector<float>& x, int rate = 48000) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

// This test process's own folder (see tests/support/TempFolder.h), without the trailing slash.
inline std::string TempDir() {
    const std::string dir = test_support::ProcessTempDir("pulsehop_audio");
    return dir.substr(0, dir.size() - 1);
}

// Writes a fixture with libsndfile; `format` e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
inline bool WriteFile(const std::string& path, int format, const std::vector<float>& interleaved,
                      int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
    return true;
}

}  // namespace audio_test
