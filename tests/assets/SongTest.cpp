// The nine songs: length, loudness, headroom, and a kick the game's beat detector can follow.

#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

using namespace assets_test;

namespace {

const char* const kSongs[] = {"first_light", "level_one", "who_you_are", "apocalypse", "honesty_and_time",
                              "doesnt_matter", "stardrive", "legend", "level_four"};

// The game reads a 64-bin spectrum of 128 samples, channel 0, rectangular window, and calls a
// rise of bin 0 a beat. This is the same band, taken on every consecutive block.
std::vector<float> BandZeroEnergy(const std::vector<float>& x) {
    const int n = 128;
    kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> bins(n / 2 + 1);
    std::vector<float> env;
    for (size_t at = 0; at + n <= x.size(); at += n) {
        kiss_fftr(cfg, x.data() + at, bins.data());
        env.push_back(bins[0].r * bins[0].r + bins[0].i * bins[0].i);
    }
    kiss_fftr_free(cfg);
    return env;
}

// Normalised autocorrelation of the onset curve (positive rises of the smoothed band energy).
struct Periodicity {
    std::vector<double> ac;  // by lag in blocks
};

Periodicity Analyse(const std::vector<float>& energy) {
    // Smooth over ~23 ms: one block is shorter than a kick's own cycle, so single blocks
    // flicker with its phase.
    std::vector<double> sm(energy.size(), 0.0);
    const int w = 12;
    double acc = 0.0;
    for (size_t i = 0; i < energy.size(); ++i) {
        acc += energy[i];
        if (i >= w) acc -= energy[i - w];
        sm[i] = acc / w;
    }
    std::vector<double> on(sm.size(), 0.0);
    for (size_t i = 1; i < sm.size(); ++i) on[i] = std::max(0.0, sm[i] - sm[i - 1]);
    const double mean = std::accumulate(on.begin(), on.end(), 0.0) / double(on.size());
    for (double& v : on) v -= mean;
    Periodicity p;
    const size_t maxLag = 1000;
    p.ac.assign(maxLag, 0.0);
    double zero = 0.0;
    for (double v : on) zero += v * v;
    for (size_t lag = 0; lag < maxLag; ++lag) {
        double s = 0.0;
        for (size_t i = lag; i < on.size(); ++i) s += on[i] * on[i - lag];
        p.ac[lag] = s / zero;
    }
    return p;
}

class Song : public ::testing::TestWithParam<const char*> {};

TEST_P(Song, HasItsEntryLengthLoudnessAndHeadroom) {
    const nlohmann::json* e = FindEntry("song", GetParam());
    ASSERT_NE(e, nullptr) << "no manifest entry for song " << GetParam();
    for (const char* field : {"title", "creator", "bpm", "key", "durationSeconds", "number"})
        EXPECT_TRUE(e->contains(field)) << field;
    Audio a;
    ASSERT_TRUE(LoadAudio(e->at("path").get<std::string>(), a));
    EXPECT_EQ(a.channels, 2);
    EXPECT_TRUE(a.sampleRate == 44100 || a.sampleRate == 48000);
    const double seconds = double(a.Frames()) / a.sampleRate;
    EXPECT_GE(seconds, 120.0);
    EXPECT_LE(seconds, 180.0);
    EXPECT_NEAR(seconds, e->at("durationSeconds").get<double>(), 0.1);
    EXPECT_NEAR(RmsDb(a), PULSEHOP_SONG_RMS_DB, 1.0);
    EXPECT_LT(PeakAbs(a), 1.0f) << "clipped";
}

TEST_P(Song, KickIsPeriodicAtTheTempoInTheLowestBand) {
    const nlohmann::json* e = FindEntry("song", GetParam());
    ASSERT_NE(e, nullptr);
    Audio a;
    ASSERT_TRUE(LoadAudio(e->at("path").get<std::string>(), a));
    const Periodicity p = Analyse(BandZeroEnergy(a.Channel(0)));
    const double bpm = e->at("bpm").get<double>();
    const double beat = 60.0 / bpm * a.sampleRate / 128.0;  // blocks per beat
    auto peakNear = [&](double lag, double tol) {
        double best = -1.0;
        for (size_t l = size_t(lag * (1 - tol)); l <= size_t(lag * (1 + tol)) + 1 && l < p.ac.size(); ++l)
            best = std::max(best, p.ac[l]);
        return best;
    };
    const double atBeat = peakNear(beat, 0.02);
    // Strongly periodic at the beat ...
    EXPECT_GT(atBeat, 0.25) << "weak periodicity at " << bpm << " BPM";
    // ... and the beat, not some other spacing, is the strongest period between 0.6 and 1.6 beats.
    size_t bestLag = 0;
    for (size_t l = size_t(beat * 0.6); l <= size_t(beat * 1.6) && l < p.ac.size(); ++l)
        if (bestLag == 0 || p.ac[l] > p.ac[bestLag]) bestLag = l;
    EXPECT_NEAR(double(bestLag), beat, beat * 0.03) << "strongest period is " << 60.0 * a.sampleRate / 128.0 / double(bestLag) << " BPM";
    // Halfway between beats there is little: the kick, not a constant rumble, fills the band.
    EXPECT_LT(peakNear(beat * 0.5, 0.02), atBeat);
    RecordProperty("periodicity", std::to_string(atBeat));
    std::printf("%s: periodicity %.3f at %.0f BPM, half-beat %.3f\n", GetParam(), atBeat, bpm, peakNear(beat * 0.5, 0.02));
}

INSTANTIATE_TEST_SUITE_P(Nine, Song, ::testing::ValuesIn(kSongs));

TEST(Songs, TemposSpreadAndNumbersUnique) {
    std::vector<double> bpms;
    std::vector<int> numbers;
    for (const auto& e : EntriesOfKind("song")) {
        bpms.push_back(e.at("bpm").get<double>());
        numbers.push_back(e.at("number").get<int>());
    }
    ASSERT_EQ(bpms.size(), 9u);
    EXPECT_LE(*std::min_element(bpms.begin(), bpms.end()), 100.0);
    EXPECT_GE(*std::max_element(bpms.begin(), bpms.end()), 150.0);
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(numbers[size_t(i)], i + 1);
}

}  // namespace
