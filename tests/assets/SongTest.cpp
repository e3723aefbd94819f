// The nine songs: length, loudness and true peak by an outside meter (ffmpeg's ebur128), tempo by
// another (aubio), air in the mix, endings that end, a kick the game's beat detector can follow,
// and a form and instruments of their own.

#include "tests/assets/AssetFiles.h"

#include "game/music/SongTable.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <kiss_fftr.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>

using namespace assets_test;

namespace {

const char* const kSongs[] = {"first_light", "level_one",        "who_you_are",
                              "apocalypse",  "honesty_and_time", "doesnt_matter",
                              "stardrive",   "legend",           "level_four"};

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

// ffmpeg's EBU R128 meter on the file as the game reads it.
struct R128 {
    double integrated = 0.0, truePeak = 0.0;
    bool ok = false;
};
R128 FfmpegR128(const std::string& relPath) {
    const CommandResult r =
        RunCommand("ffmpeg -nostats -hide_banner -i " + ShellQuote(AssetDir() + "/" + relPath) +
                   " -af ebur128=peak=true -f null -");
    R128 out;
    const size_t summary = r.output.rfind("Summary:");
    if (r.status != 0 || summary == std::string::npos) return out;
    const std::string tail = r.output.substr(summary);
    std::smatch m;
    if (!std::regex_search(tail, m, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)"))) return out;
    out.integrated = std::stod(m[1]);
    if (!std::regex_search(tail, m, std::regex(R"(Peak:\s+(-?[0-9.]+|-inf) dBFS)"))) return out;
    out.truePeak = m[1] == "-inf" ? -100.0 : std::stod(m[1]);
    out.ok = true;
    return out;
}

TEST_P(Song, HasItsEntryLengthLoudnessAndHeadroom) {
    const nlohmann::json* e = FindEntry("song", GetParam());
    ASSERT_NE(e, nullptr) << "no manifest entry for song " << GetParam();
    for (const char* field : {"title", "creator", "bpm", "key", "durationSeconds", "number"})
        EXPECT_TRUE(e->contains(field)) << field;
    Audio a;
    int64_t frames = 0;
    ASSERT_TRUE(ProbeAudio(e->at("path").get<std::string>(), a, frames));
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.sampleRate, 48000) << "the mixer's rate, so a song at pitch 1 needs no resampling";
    EXPECT_EQ(a.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
    const double seconds = double(frames) / a.sampleRate;
    EXPECT_GE(seconds, 120.0);
    EXPECT_LE(seconds, 180.0);
    EXPECT_NEAR(seconds, e->at("durationSeconds").get<double>(), 0.1);
    const R128 r = FfmpegR128(e->at("path").get<std::string>());
    ASSERT_TRUE(r.ok) << "ffmpeg could not measure " << e->at("path");
    EXPECT_NEAR(r.integrated, PULSEHOP_SONG_LUFS, 1.0);
    EXPECT_LE(r.truePeak, -1.0);
    std::printf("%s: %.1f LUFS, %.1f dBTP\n", GetParam(), r.integrated, r.truePeak);
}

// aubio's beat tracker follows the song; its tempo is the median spacing of the beats it finds,
// which a few bars of a break or a stop cannot pull (aubio's own "tempo" takes the mean, which
// they can). A 256-sample hop gives the tracker a fine enough grid at 48 kHz.
TEST_P(Song, TempoMatchesTheScore) {
    const nlohmann::json* e = FindEntry("song", GetParam());
    ASSERT_NE(e, nullptr);
    const CommandResult r = RunCommand(
        "aubio beat -H 256 -i " + ShellQuote(AssetDir() + "/" + e->at("path").get<std::string>()));
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<double> beats, bpms;
    std::istringstream in(r.output);
    for (double t; in >> t;) beats.push_back(t);
    for (size_t i = 1; i < beats.size(); ++i)
        if (beats[i] > beats[i - 1]) bpms.push_back(60.0 / (beats[i] - beats[i - 1]));
    ASSERT_GT(bpms.size(), 100u) << "aubio found few beats";
    std::nth_element(bpms.begin(), bpms.begin() + long(bpms.size() / 2), bpms.end());
    const double measured = bpms[bpms.size() / 2], scored = e->at("bpm").get<double>();
    EXPECT_NEAR(measured, scored, 2.0);
    std::printf("%s: aubio %.2f BPM, score %.0f\n", GetParam(), measured, scored);
}

// Power of the mix (left plus right) in a band, per 4096-sample Hann-windowed block.
std::vector<double> BlockBandPower(const Audio& a, double from, double to) {
    const int n = 4096;
    kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> bins(n / 2 + 1);
    std::vector<float> frame(n);
    std::vector<double> out;
    const double binHz = double(a.sampleRate) / n;
    const size_t k0 = size_t(std::ceil(from / binHz));
    for (size_t at = 0; at + n <= a.Frames(); at += n) {
        for (int i = 0; i < n; ++i) {
            const float w = 0.5f - 0.5f * std::cos(6.2831853f * float(i) / n);
            frame[size_t(i)] =
                w * (a.samples[2 * (at + size_t(i))] + a.samples[2 * (at + size_t(i)) + 1]);
        }
        kiss_fftr(cfg, frame.data(), bins.data());
        double p = 0.0;
        for (size_t k = k0; k < bins.size() && double(k) * binHz < to; ++k)
            p += bins[k].r * bins[k].r + bins[k].i * bins[k].i;
        out.push_back(p);
    }
    kiss_fftr_free(cfg);
    return out;
}

TEST_P(Song, HasAirAboveFiveKilohertz) {
    const nlohmann::json* e = FindEntry("song", GetParam());
    ASSERT_NE(e, nullptr);
    Audio a;
    ASSERT_TRUE(LoadAudio(e->at("path").get<std::string>(), a));
    auto total = [](const std::vector<double>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0);
    };
    const double air = 10.0 * std::log10(total(BlockBandPower(a, 5000.0, 24000.0)) /
                                         total(BlockBandPower(a, 200.0, 2000.0)));
    EXPECT_GT(air, -12.0) << "the band above 5 kHz sits " << -air << " dB under 200 Hz-2 kHz";
    std::printf("%s: air %.1f dB against 200 Hz-2 kHz\n", GetParam(), air);
}

// The song stops: no long fade. It plays near full loudness (momentary loudness within 10 LU of
// the whole song's) until at most 4.5 s before the file ends, with its top still open (the
// band above 2 kHz in the 8 s before that within 10 dB of the song's average: no closing
// filter), and the file ends in silence (the last reverb tail, not a cut).
TEST_P(Song, EndsRatherThanFades) {
    const nlohmann::json* e = FindEntry("song", GetParam());
    ASSERT_NE(e, nullptr);
    Audio a;
    ASSERT_TRUE(LoadAudio(e->at("path").get<std::string>(), a));
    ebur128_state* st =
        ebur128_init(2, static_cast<unsigned long>(a.sampleRate), EBUR128_MODE_M | EBUR128_MODE_I);
    ASSERT_NE(st, nullptr);
    const size_t hop = size_t(a.sampleRate / 10), frames = a.Frames();
    std::vector<std::pair<double, double>> momentary;  // (end of the 400 ms window, LUFS)
    for (size_t at = 0; at < frames; at += hop) {
        const size_t n = std::min(hop, frames - at);
        ebur128_add_frames_float(st, a.samples.data() + 2 * at, n);
        double lufs = -HUGE_VAL;
        if (ebur128_loudness_momentary(st, &lufs) == EBUR128_SUCCESS)
            momentary.emplace_back(double(at + n) / a.sampleRate, lufs);
    }
    double whole = -HUGE_VAL;
    ebur128_loudness_global(st, &whole);
    ebur128_destroy(&st);
    double lastLoud = 0.0;
    for (auto [end, lufs] : momentary)
        if (lufs > whole - 10.0) lastLoud = end;
    const double seconds = double(frames) / a.sampleRate;
    EXPECT_LT(seconds - lastLoud, 4.5) << "loud until " << lastLoud << " s of " << seconds;

    const std::vector<double> top = BlockBandPower(a, 2000.0, 24000.0);
    const double blockSeconds = 4096.0 / a.sampleRate;
    double all = 0.0, before = 0.0;
    size_t nBefore = 0;
    for (size_t k = 0; k < top.size(); ++k) {
        all += top[k];
        const double t = double(k) * blockSeconds;
        if (t >= lastLoud - 8.0 && t < lastLoud - 1.0) before += top[k], ++nBefore;
    }
    ASSERT_GT(nBefore, 0u);
    EXPECT_GT(10.0 * std::log10((before / double(nBefore)) / (all / double(top.size()))), -10.0)
        << "the top closes before the end: a filter fade";

    const size_t tail = size_t(a.sampleRate / 5);
    double acc = 0.0;
    for (size_t i = 2 * (frames - tail); i < a.samples.size(); ++i)
        acc += double(a.samples[i]) * a.samples[i];
    EXPECT_LT(10.0 * std::log10(acc / double(2 * tail) + 1e-20), -60.0)
        << "the file is cut off, not ended";
}

// The score's breaks are heard: where a section has no kick, the lowest band (the one the
// beat detector reads) carries a fraction of what it carries where the kick plays.
TEST_P(Song, BreaksLetTheLowestBandFall) {
    const nlohmann::json* e = FindEntry("song", GetParam());
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->contains("sections"));
    Audio a;
    ASSERT_TRUE(LoadAudio(e->at("path").get<std::string>(), a));
    const std::vector<float> band = BandZeroEnergy(a.Channel(0));
    const double blockSeconds = 128.0 / a.sampleRate;
    const auto& secs = e->at("sections");
    double withKick = 0.0, without = 0.0;
    size_t nWith = 0, nWithout = 0;
    for (size_t k = 0; k < secs.size(); ++k) {
        // The first half second of a section still rings with the last one.
        const double from = secs[k].at("start").get<double>() + 0.5;
        const double to = k + 1 < secs.size() ? secs[k + 1].at("start").get<double>()
                                              : double(a.Frames()) / a.sampleRate - 3.0;
        for (size_t b = size_t(from / blockSeconds);
             b < size_t(to / blockSeconds) && b < band.size(); ++b) {
            if (secs[k].at("kick").get<bool>())
                withKick += band[b], ++nWith;
            else
                without += band[b], ++nWithout;
        }
    }
    ASSERT_GT(nWith, 0u);
    ASSERT_GT(nWithout, 0u) << "no section without the kick";
    EXPECT_LT(without / double(nWithout), 0.35 * withKick / double(nWith));
}

INSTANTIATE_TEST_SUITE_P(Nine, Song, ::testing::ValuesIn(kSongs));

// What each score declares: its form (the sections in order, with their lengths) and its
// instruments (each part's sound). No two songs share either.
TEST(Songs, EachHasAFormAndInstrumentsOfItsOwn) {
    std::map<std::string, std::string> forms;
    std::map<std::string, std::map<std::string, std::string>> sounds;
    for (const char* id : kSongs) {
        SCOPED_TRACE(id);
        const nlohmann::json score = SourceJson(std::string("songs/") + id + ".json");
        ASSERT_TRUE(score.contains("sections"));
        std::string form;
        bool brk = false, lift = false;
        for (const auto& sec : score["sections"]) {
            form += sec.value("name", "?") + "/" + std::to_string(sec.value("bars", 8)) + " ";
            brk = brk || !sec.contains("drums") ||
                  sec.value("name", "").find("break") != std::string::npos;
            lift = lift || sec.value("riser", false) || sec.contains("hp") || sec.contains("gap");
        }
        EXPECT_GE(score["sections"].size(), 6u) << form;
        EXPECT_TRUE(brk) << "no break: " << form;
        EXPECT_TRUE(lift) << "no build, riser or stop: " << form;
        // Instruments by the wave each tonal part plays: every pair of songs differs in at
        // least two parts.
        std::map<std::string, std::string> sound;
        for (const char* part : {"lead", "bass", "pad", "arp", "stab"})
            sound[part] = score["sound"].contains(part)
                              ? score["sound"][part].value("wave", "default")
                              : "none";
        for (const auto& [other, f] : forms) {
            EXPECT_NE(f, form) << id << " has the form of " << other;
            int differ = 0;
            for (const auto& [part, wave] : sound) differ += sounds[other][part] != wave;
            EXPECT_GE(differ, 2) << id << " plays nearly the instruments of " << other;
        }
        forms[id] = form;
        sounds[id] = sound;
    }
}

TEST(Songs, TemposSpreadAndNumbersUnique) {
    std::vector<double> bpms;
    std::vector<int> numbers;
    for (const auto& e : EntriesOfKind("song")) {
        bpms.push_back(e.at("bpm").get<double>());
        numbers.push_back(e.at("number").get<int>());
    }
    ASSERT_EQ(bpms.size(), size_t(game::kSongCount));
    EXPECT_LE(*std::min_element(bpms.begin(), bpms.end()), 100.0);
    EXPECT_GE(*std::max_element(bpms.begin(), bpms.end()), 150.0);
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < game::kSongCount; ++i) EXPECT_EQ(numbers[size_t(i)], i + 1);
}

// A song is a row of the song table and its data: the score (built into the manifest under the
// row's id and number), a theme, a cover and an unlock line. One without the other would play
// silence, in no theme or behind an empty cover.
TEST(Songs, EachRowOfTheSongTableHasItsScoreThemeCoverAndUnlockLine) {
    std::map<int, std::string> built, themed;
    for (const auto& e : EntriesOfKind("song"))
        built[e.at("number").get<int>()] = e.at("name").get<std::string>();
    const nlohmann::json themes = SourceJson("data/themes.json");
    for (const auto& t : themes.at("themes"))
        themed[t.at("song").get<int>()] = t.at("id").get<std::string>();
    std::set<int> unlockLines;
    for (const auto& e : EntriesOfKind("voice"))
        if (e.at("list") == "unlockVoice" && e.at("performer") == "announcer")
            unlockLines.insert(e.at("index").get<int>());

    std::map<int, std::string> table;
    for (int q = 1; q <= game::kSongCount; ++q) {
        const std::string id(game::kSongs[size_t(q - 1)].id);
        table[q] = id;
        EXPECT_TRUE(FindEntry("sprite", "covers/cover_" + id))
            << "no cover for song " << q << ", " << id;
        EXPECT_TRUE(unlockLines.count(q)) << "no unlock line for song " << q;
    }
    EXPECT_EQ(built, table) << "the manifest's songs are the song table's, by number";
    EXPECT_EQ(themed, table) << "themes.json has one theme per song, by number";
    EXPECT_EQ(unlockLines.size(), table.size());
}

}  // namespace
