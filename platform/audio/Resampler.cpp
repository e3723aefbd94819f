#include "platform/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr int kHalfTaps = 16;
constexpr int kPhases = 512;  // table entries per input sample of kernel offset

// Kernel table over offsets 0..kHalfTaps, kPhases entries per unit, for one cutoff.
std::vector<float> BuildTable(double cutoff) {
    std::vector<float> table(kHalfTaps * kPhases + 2);
    for (size_t i = 0; i < table.size(); ++i) {
        double x = static_cast<double>(i) / kPhases;
        // cutoff * sinc(cutoff * x): unit gain at DC for any cutoff.
        double sinc =
            x == 0.0 ? cutoff : std::sin(std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
        double w = 0.0;
        if (x < kHalfTaps) {
            double t = 0.5 + 0.5 * x / kHalfTaps;  // 0.5 at the centre, 1 at the edge
            w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * t) +
                0.08 * std::cos(4 * std::numbers::pi * t);
        }
        table[i] = static_cast<float>(sinc * w);
    }
    return table;
}

inline float Kernel(const std::vector<float>& table, double offset) {
    double a = std::fabs(offset) * kPhases;
    size_t i = static_cast<size_t>(a);
    if (i + 1 >= table.size()) return 0.0f;
    float f = static_cast<float>(a - static_cast<double>(i));
    return table[i] + (table[i + 1] - table[i]) * f;
}

}  // namespace

int64_t Resampler::OutputFrames(int64_t frames, int srcRate, int dstRate) {
    return (frames * dstRate + srcRate - 1) / srcRate;
}

std::vector<float> Resampler::Convert(const float* in, int64_t frames, int channels, int srcRate,
                                      int dstRate) {
    if (srcRate == dstRate) return std::vector<float>(in, in + frames * channels);
    int64_t outFrames = OutputFrames(frames, srcRate, dstRate);
    std::vector<float> out(static_cast<size_t>(outFrames * channels), 0.0f);
    // Downsampling moves the cutoff below the new Nyquist frequency; a little margin keeps the
    // transition band out of the audible range's top octave as far as the taps allow.
    double ratio = static_cast<double>(dstRate) / srcRate;
    double cutoff = std::min(1.0, ratio) * 0.97;
    std::vector<float> table = BuildTable(cutoff);
    constexpr int reach = kHalfTaps;
    for (int64_t n = 0; n < outFrames; ++n) {
        double t = static_cast<double>(n) * srcRate / dstRate;
        int64_t centre = static_cast<int64_t>(std::floor(t));
        float* o = &out[static_cast<size_t>(n * channels)];
        for (int64_t k = centre - reach + 1; k <= centre + reach; ++k) {
            if (k < 0 || k >= frames) continue;
            float w = Kernel(table, t - static_cast<double>(k));
            if (w == 0.0f) continue;
            const float* s = in + k * channels;
            for (int c = 0; c < channels; ++c) o[c] += w * s[c];
        }
    }
    return out;
}

}  // namespace platform
