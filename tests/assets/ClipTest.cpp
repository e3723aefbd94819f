// Sound effects and voices: every clip is audible and unclipped, Ogg Vorbis at the mixer's rate,
// clean (no offset, silent ends, no clicks), each group at its own loudness; the lists the game
// draws from with a short pick are long enough, and the crusher hum wraps without a click.

#include "tests/assets/AssetFiles.h"

#include "game/music/SongTable.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <map>
#include <set>

using namespace assets_test;

namespace {

void ExpectAudibleAndUnclipped(const nlohmann::json& e) {
    SCOPED_TRACE(e.at("name").get<std::string>());
    Audio a;
    ASSERT_TRUE(LoadAudio(e.at("path").get<std::string>(), a));
    EXPECT_GT(a.Frames(), size_t(a.sampleRate / 50)) << "shorter than 20 ms";
    EXPECT_GT(RmsDb(a), -40.0f) << "near silent";
    // 16-bit full scale is 32767/32768; anything at it has been clipped.
    size_t atFullScale = 0;
    for (float v : a.samples) atFullScale += std::fabs(v) >= 0.999f;
    EXPECT_EQ(atFullScale, 0u) << "clipped samples";
}

// A click is a burst of high-frequency energy that stands well above everything within 20 ms
// of it: a step where a layer starts or stops dead, a cut tail, a wrapped sample. (The edges of
// a buzzing saw or square come back every period, so they never stand alone.) The second
// difference weighs the top of the spectrum; frames are 1 ms, half overlapping. A loop is read
// as it plays, its end running into its start. Returns the time of the first click, or -1.
double FirstClick(const std::vector<float>& x, int sampleRate, bool loop = false) {
    const size_t frame = size_t(sampleRate / 1000), hop = frame / 2;
    const size_t n = x.size();
    auto at = [&](long i) {
        return loop                    ? x[size_t((i % long(n) + long(n)) % long(n))]
               : i >= 0 && i < long(n) ? x[size_t(i)]
                                       : 0.0f;
    };
    std::vector<double> e;
    for (size_t from = 0; from + frame <= n; from += hop) {
        double acc = 0.0;
        for (long i = long(from); i < long(from + frame); ++i) {
            const double d = at(i) - 2.0 * at(i - 1) + at(i - 2);
            acc += d * d;
        }
        e.push_back(acc / double(frame));
    }
    const double audible = 1e-6;  // -60 dB of a full-scale step's weight
    const long reach = 40;        // frames either side: 20 ms
    const long m = long(e.size());
    for (long i = 0; i < m; ++i) {
        if (e[size_t(i)] <= audible) continue;
        double around = 0.0;
        for (long k = 2; k <= reach; ++k)
            for (long j : {i - k, i + k}) {
                if (loop) j = (j % m + m) % m;
                if (j >= 0 && j < m) around = std::max(around, e[size_t(j)]);
            }
        if (e[size_t(i)] > 30.0 * around) return double(i) * double(hop) / sampleRate;
    }
    return -1.0;
}

void ExpectClean(const nlohmann::json& e) {
    SCOPED_TRACE(e.at("name").get<std::string>());
    Audio a;
    ASSERT_TRUE(LoadAudio(e.at("path").get<std::string>(), a));
    const bool loop = e.value("loop", false);
    for (int c = 0; c < a.channels; ++c) {
        const std::vector<float> x = a.Channel(c);
        double sum = 0.0;
        for (float v : x) sum += v;
        EXPECT_LT(std::fabs(sum / double(x.size())), 0.001) << "offset on channel " << c;
        if (!loop) {
            // The codec leaves a trace of noise on a silent sample, far under hearing.
            EXPECT_LT(std::fabs(x.front()), 0.003f) << "starts on a step, channel " << c;
            EXPECT_LT(std::fabs(x.back()), 0.003f) << "ends on a step, channel " << c;
        }
        const double click = FirstClick(x, a.sampleRate, loop);
        EXPECT_LT(click, 0.0) << "click at " << click << " s on channel " << c;
    }
}

// Loops are the one exception: a lossy codec cannot join a stream's end to its start sample for
// sample, so they are stored losslessly (FLAC) and wrap exactly.
TEST(Clips, EffectsAndVoicesAreVorbisAtTheMixersRate) {
    std::vector<nlohmann::json> clips = EntriesOfKind("sfx");
    for (const auto& v : EntriesOfKind("voice")) clips.push_back(v);
    ASSERT_GT(clips.size(), 100u);
    for (const auto& e : clips) {
        SCOPED_TRACE(e.at("name").get<std::string>());
        Audio a;
        ASSERT_TRUE(LoadAudio(e.at("path").get<std::string>(), a));
        if (e.value("loop", false)) {
            EXPECT_EQ(a.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
        } else {
            EXPECT_EQ(a.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
            EXPECT_EQ(a.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
        }
        EXPECT_EQ(a.sampleRate, 48000);
        EXPECT_EQ(a.channels, 2);
    }
}

TEST(Clips, EffectsAndVoicesAreClean) {
    for (const char* kind : {"sfx", "voice"})
        for (const auto& e : EntriesOfKind(kind)) ExpectClean(e);
}

// The click finder itself, on small made-up signals: it must find a dead stop and a step, and
// leave a fast but shaped attack, a noise burst and a steady bright tone alone.
TEST(Clips, ClickFinderTellsStepsFromSharpSounds) {
    const int sr = 48000;
    auto tone = [&](float hz, size_t n, float attack) {
        std::vector<float> x(n);
        for (size_t i = 0; i < n; ++i) {
            const float t = float(i) / sr;
            x[i] = 0.5f * std::cos(6.2831853f * hz * t) * std::min(1.0f, t / attack) *
                   std::exp(-t / 0.2f);
        }
        return x;
    };
    std::vector<float> shaped = tone(180.0f, sr / 2, 0.003f);
    for (size_t i = 0; i < 480; ++i) shaped[shaped.size() - 1 - i] *= float(i) / 480.0f;
    EXPECT_LT(FirstClick(shaped, sr), 0.0);
    std::vector<float> cut = tone(180.0f, sr / 2, 0.003f);
    cut.resize(cut.size() + 4800, 0.0f);  // stops dead, then silence
    EXPECT_NEAR(FirstClick(cut, sr), 0.5, 0.002);
    std::vector<float> dead = tone(180.0f, sr / 2, 1e-6f);  // starts on a step
    dead.insert(dead.begin(), 4800, 0.0f);
    EXPECT_NEAR(FirstClick(dead, sr), 0.1, 0.002);
    std::vector<float> burst(sr / 4, 0.0f);
    uint32_t rng = 1;
    for (size_t i = 2400; i < burst.size(); ++i) {
        rng = rng * 1664525u + 1013904223u;
        burst[i] =
            (float(rng >> 8) / 16777216.0f - 0.5f) * std::exp(-float(i - 2400) / (0.004f * sr));
    }
    for (size_t i = 0; i < 24; ++i) burst[2400 + i] *= float(i) / 24.0f;
    EXPECT_LT(FirstClick(burst, sr), 0.0);
}

TEST(Clips, EachGroupSitsAtItsOwnLoudness) {
    struct Group {
        const char* kind;
        const char* source;
    } groups[] = {{"sfx", "sfx/effects.json"}, {"voice", "voices/lines.json"}};
    for (const Group& g : groups) {
        SCOPED_TRACE(g.kind);
        const nlohmann::json src = SourceJson(g.source);
        ASSERT_TRUE(src.contains("loudness")) << g.source;
        const double target = src["loudness"].at("lufs").get<double>();
        const double ceiling = src["loudness"].at("truePeak").get<double>();
        ASSERT_LE(ceiling, -1.0);
        for (const auto& e : EntriesOfKind(g.kind)) {
            SCOPED_TRACE(e.at("name").get<std::string>());
            Audio a;
            ASSERT_TRUE(LoadAudio(e.at("path").get<std::string>(), a));
            const Loudness m = MeasureLoudness(a);
            EXPECT_NEAR(m.lufs, target, 1.0);
            EXPECT_LE(m.truePeakDb, -1.0);
        }
    }
}

TEST(Effects, EveryEffectIsAudibleAndUnclipped) {
    const auto fx = EntriesOfKind("sfx");
    EXPECT_GE(fx.size(), 20u);
    for (const auto& e : fx) ExpectAudibleAndUnclipped(e);
}

TEST(Effects, TheNamedGameSoundsExist) {
    for (const char* name :
         {"jump_blast",  "stomp",        "wall_hit",    "hot_spot",       "platform_recycle",
          "crusher_hum", "continue",     "game_over",   "countdown_tick", "trophy_banner",
          "song_switch", "unlock",       "lock_shake",  "button_press_0", "button_release_0",
          "game_start",  "title_arrive", "credits",     "logo",           "badge_boom",
          "double_size", "unmute_sfx_0", "unmute_sfx_1"})
        EXPECT_NE(FindEntry("sfx", name), nullptr) << name;
}

TEST(Effects, CrusherHumLoopsWithoutAClick) {
    const nlohmann::json* e = FindEntry("sfx", "crusher_hum");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->value("loop", false));
    Audio a;
    ASSERT_TRUE(LoadAudio(e->at("path").get<std::string>(), a));
    for (int c = 0; c < a.channels; ++c) {
        const std::vector<float> x = a.Channel(c);
        ASSERT_GT(x.size(), 2u);
        // The step across the wrap must look like any other step of the hum.
        double sum = 0.0, largest = 0.0;
        for (size_t i = 1; i < x.size(); ++i) {
            const double d = std::fabs(x[i] - x[i - 1]);
            sum += d;
            largest = std::max(largest, d);
        }
        const double typical = sum / double(x.size() - 1);
        const double seam = std::fabs(x.front() - x.back());
        EXPECT_LT(seam, std::max(3.0 * typical, 0.002))
            << "channel " << c << ": seam step " << seam << ", typical step " << typical;
        EXPECT_LE(seam, largest);
        // Nor may the ends fade: a dip to silence at the wrap is heard as a tick every loop.
        auto rms = [&](size_t from, size_t count) {
            double acc = 0.0;
            for (size_t i = from; i < from + count; ++i) acc += double(x[i]) * x[i];
            return std::sqrt(acc / double(count));
        };
        const size_t edge = size_t(a.sampleRate / 100);
        const double whole = rms(0, x.size());
        EXPECT_GT(rms(0, edge), 0.5 * whole) << "channel " << c << " fades in";
        EXPECT_GT(rms(x.size() - edge, edge), 0.5 * whole) << "channel " << c << " fades out";
    }
}

TEST(Voices, EveryClipIsAudibleAndUnclipped) {
    const auto voices = EntriesOfKind("voice");
    EXPECT_GE(voices.size(), 80u);
    for (const auto& e : voices) ExpectAudibleAndUnclipped(e);
}

TEST(Voices, ListsHaveEnoughClipsForTheirPicks) {
    std::map<std::pair<std::string, std::string>, std::set<int>> lists;
    for (const auto& e : EntriesOfKind("voice"))
        lists[std::make_pair(e.at("performer").get<std::string>(), e.at("list").get<std::string>())]
            .insert(e.at("index").get<int>());
    // A short pick never plays the last clip, so these need several.
    for (const char* performer : {"normal", "big"}) {
        for (const char* list :
             {"jumpVoice", "stompVoice", "hitVoice", "chargeVoice", "landingVoice", "gameOverVoice",
              "gameStartVoice", "highScoreVoice", "newRecord"})
            EXPECT_GE(lists[std::make_pair(std::string(performer), std::string(list))].size(), 3u)
                << performer << " " << list;
        for (const char* single : {"comboHighVoice", "climaxHintVoice", "gameTitleVoice"})
            EXPECT_EQ(lists[std::make_pair(std::string(performer), std::string(single))].size(), 1u)
                << performer << " " << single;
    }
    EXPECT_GE(lists[std::make_pair(std::string("announcer"), std::string("scoreVoice"))].size(),
              3u);
    EXPECT_GE(lists[std::make_pair(std::string("announcer"), std::string("outStanding"))].size(),
              3u);
    EXPECT_GE(lists[std::make_pair(std::string("announcer"), std::string("hotSpotAudio"))].size(),
              2u);
    EXPECT_EQ(lists[std::make_pair(std::string("announcer"), std::string("awesome"))].size(), 1u);
    EXPECT_GE(lists[std::make_pair(std::string("normal"), std::string("onUnMuteVoice"))].size(),
              2u);
    // Unlock voices are indexed by song number, one for each song.
    std::set<int> songNumbers;
    for (int q = 1; q <= game::kSongCount; ++q) songNumbers.insert(q);
    EXPECT_EQ(lists[std::make_pair(std::string("announcer"), std::string("unlockVoice"))],
              songNumbers);
}

TEST(Voices, PerformersSoundDifferent) {
    // The big performer is deeper and slower than the normal one: compare the same line.
    auto centroidAndLength = [](const std::string& name, double& centroid, double& seconds) {
        const nlohmann::json* e = FindEntry("voice", name);
        ASSERT_NE(e, nullptr) << name;
        Audio a;
        ASSERT_TRUE(LoadAudio(e->at("path").get<std::string>(), a));
        const std::vector<float> x = a.Channel(0);
        // Zero-crossing rate tracks brightness well enough to tell a squeak from a rumble.
        size_t crossings = 0;
        for (size_t i = 1; i < x.size(); ++i) crossings += (x[i - 1] < 0.0f) != (x[i] < 0.0f);
        centroid = double(crossings) * a.sampleRate / 2.0 / double(x.size());
        seconds = double(x.size()) / a.sampleRate;
    };
    double cn = 0, cb = 0, ln = 0, lb = 0;
    centroidAndLength("normal/newRecord/0", cn, ln);
    centroidAndLength("big/newRecord/0", cb, lb);
    EXPECT_GT(cn, cb * 1.5) << "normal " << cn << " Hz, big " << cb << " Hz";
    EXPECT_GT(lb, ln * 1.2) << "normal " << ln << " s, big " << lb << " s";
}

}  // namespace
