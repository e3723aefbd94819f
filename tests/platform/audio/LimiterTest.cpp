// The output limiter: transparent under its ceiling, never over it on a fine true-peak meter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/audio/Limiter.h"

using namespace platform;

namespace {

constexpr int kRate = 48000;

// A finer meter than the limiter's own: 16x, a 64-tap Kaiser-windowed sinc per point.
double TruePeakDb(const std::vector<float>& stereo) {
    const int frames = static_cast<int>(stereo.size() / 2);
    constexpr int kOver = 16, kHalf = 32;
    double peak = 0.0;
    auto i0 = [](double x) {
        double s = 1, t = 1;
        for (int k = 1; k < 40; ++k) s += (t *= (x / (2 * k)) * (x / (2 * k)));
        return s;
    };
    std::vector<std::vector<double>> h(kOver, std::vector<double>(2 * kHalf));
    for (int p = 0; p < kOver; ++p) {
        for (int m = 0; m < 2 * kHalf; ++m) {
            double t = (m - kHalf + 1) - double(p) / kOver;
            double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
            double r = t / kHalf;
            h[p][m] = sinc * i0(8.0 * std::sqrt(std::max(0.0, 1 - r * r))) / i0(8.0);
        }
    }
    for (int c = 0; c < 2; ++c) {
        for (int s = kHalf; s + kHalf < frames; ++s) {
            for (int p = 0; p < kOver; ++p) {
                double y = 0;
                for (int m = 0; m < 2 * kHalf; ++m)
                    y += h[p][m] * stereo[2 * (s - kHalf + 1 + m) + c];
                peak = std::max(peak, std::fabs(y));
            }
        }
    }
    return 20 * std::log10(std::max(peak, 1e-12));
}

std::vector<float> Signal(int frames, const std::function<double(int)>& f) {
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = static_cast<float>(f(i));
    return s;
}

// Runs `in` through a fresh limiter in blocks of `block` frames, then flushes its delay, and
// returns the output lined up with the input.
std::vector<float> Limit(const std::vector<float>& in, int block = 256) {
    Limiter limiter;
    std::vector<float> buf = in;
    buf.resize(in.size() + 2 * Limiter::latencyFrames(), 0.0f);
    const int frames = static_cast<int>(buf.size() / 2);
    for (int i = 0; i < frames; i += block)
        limiter.Process(buf.data() + 2 * i, std::min(block, frames - i));
    return {buf.begin() + 2 * Limiter::latencyFrames(), buf.end()};
}

double Db(double g) {
    return 20 * std::log10(g);
}

}  // namespace

TEST(AudioLimiter, QuietMixesPassBitForBitWhateverTheBlockSize) {
    // Busy but under the ceiling: a chord at -2 dBFS peak, a sweep, noise-like content.
    uint32_t seed = 1;
    auto quiet = Signal(kRate / 2, [&](int i) {
        seed = seed * 1664525u + 1013904223u;
        double t = double(i) / kRate;
        double v = 0.35 * std::sin(2 * std::numbers::pi * 220 * t) +
                   0.25 * std::sin(2 * std::numbers::pi * (300 + 9000 * t) * t) +
                   0.1 * (double(seed >> 8) / (1u << 24) - 0.5);
        return v * 0.79 / 0.75;  // peaks at about -2 dBFS
    });
    for (int block : {1, 7, 256, 512}) {
        auto out = Limit(quiet, block);
        ASSERT_EQ(out.size(), quiet.size());
        EXPECT_EQ(std::memcmp(out.data(), quiet.data(), quiet.size() * sizeof(float)), 0)
            << "block " << block;
    }
}

TEST(AudioLimiter, LoudSignalsComeOutUnderTheTruePeakCeiling) {
    struct Case {
        const char* name;
        std::function<double(int)> f;
        double atLeastDb;  // the limiter must not pull the level much further than needed
    };
    const Case cases[] = {
        // A square's edges ring over full scale between samples.
        {"full-scale square 1 kHz", [](int i) { return (i / 24) % 2 ? 1.0 : -1.0; }, -3.0},
        // fs/4 at 45 degrees: every sample at 0.707 of a peak that is 3 dB over them.
        {"inter-sample peak sine",
         [](int i) { return 1.0 * std::sin(std::numbers::pi / 2 * i + std::numbers::pi / 4); },
         -3.0},
        {"+6 dB sine 100 Hz",
         [](int i) { return 2.0 * std::sin(2 * std::numbers::pi * 100 * i / kRate); }, -3.0},
        {"sum of two near-full tones",
         [](int i) {
             return 0.89 * std::sin(2 * std::numbers::pi * 440 * i / kRate) +
                    0.7 * std::sin(2 * std::numbers::pi * 3520 * i / kRate);
         },
         -4.0},
    };
    for (const auto& c : cases) {
        auto in = Signal(kRate / 4, c.f);
        auto out = Limit(in);
        const double peak = TruePeakDb(out);
        EXPECT_LE(peak, -1.0) << c.name;
        EXPECT_GE(peak, c.atLeastDb) << c.name;  // limited, not muted
        for (float v : out) ASSERT_LT(std::fabs(v), 1.0f) << c.name;
    }
}

TEST(AudioLimiter, BurstsBetweenQuietStretchesLimitTheSameWhateverTheBlockSize) {
    // Quiet stretches pass through the delay in runs; a loud frame anywhere, and the release
    // after it, go frame by frame. Where a block's runs fall must not change a single sample.
    auto in = Signal(kRate / 2, [&](int i) {
        const int phase = i % 4000;
        const double a = phase < 40 ? 1.6 : phase < 1500 ? 0.5 : phase < 2500 ? 0.0 : 0.7;
        return a * std::sin(2 * std::numbers::pi * 700 * i / kRate);
    });
    const auto reference = Limit(in, 1);
    EXPECT_LE(TruePeakDb(reference), -1.0);
    for (int block : {7, 64, 100, 512}) {
        auto out = Limit(in, block);
        ASSERT_EQ(out.size(), reference.size());
        EXPECT_EQ(std::memcmp(out.data(), reference.data(), out.size() * sizeof(float)), 0)
            << "block " << block;
    }
}

TEST(AudioLimiter, ABurstIsCaughtAheadAndTheGainRecovers) {
    // Quiet tone, a 5 ms burst at +6 dB, quiet tone again.
    const int burstAt = kRate / 10, burstLen = kRate / 200;
    const int frames = kRate * 3 / 2;
    auto in = Signal(frames, [&](int i) {
        double a = i >= burstAt && i < burstAt + burstLen ? 2.0 : 0.3;
        return a * std::sin(2 * std::numbers::pi * 500 * i / kRate);
    });
    auto out = Limit(in);
    EXPECT_LE(TruePeakDb(out), -1.0);
    // Before the look-ahead starts the fade, the output is the input untouched.
    const int fadeFrom = burstAt - Limiter::latencyFrames();
    for (int i = 0; i < fadeFrom - 16; ++i) ASSERT_EQ(out[2 * i], in[2 * i]) << i;
    // Back to bit-identical once the release (60 ms) has run out, well within a second.
    const int back = burstAt + burstLen + kRate;
    for (int i = back; i < frames; ++i) ASSERT_EQ(out[2 * i], in[2 * i]) << i;
    // And the release is smooth: no step in the gain bigger than a fraction of a dB.
    double worstStep = 0;
    for (int i = burstAt + burstLen + 200; i < back; ++i) {
        if (std::fabs(in[2 * i]) < 0.1f) continue;
        double g0 = out[2 * (i - 1)] / in[2 * (i - 1)], g1 = out[2 * i] / in[2 * i];
        if (std::fabs(in[2 * (i - 1)]) < 0.1f) continue;
        worstStep = std::max(worstStep, std::fabs(Db(g1) - Db(g0)));
    }
    EXPECT_LT(worstStep, 0.05);
}
