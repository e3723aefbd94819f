// Sound effects and voices: every clip is audible and unclipped, the lists the game draws from
// with a short pick are long enough, and the crusher hum wraps without a click.

#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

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

TEST(Effects, EveryEffectIsAudibleAndUnclipped) {
    const auto fx = EntriesOfKind("sfx");
    EXPECT_GE(fx.size(), 20u);
    for (const auto& e : fx) ExpectAudibleAndUnclipped(e);
}

TEST(Effects, TheNamedGameSoundsExist) {
    for (const char* name : {"jump_blast", "stomp", "wall_hit", "hot_spot", "platform_recycle", "crusher_hum",
                             "continue", "game_over", "countdown_tick", "trophy_banner", "song_switch", "unlock",
                             "lock_shake", "button_press_0", "button_release_0", "game_start", "title_arrive",
                             "credits", "logo", "badge_boom", "double_size", "unmute_sfx_0", "unmute_sfx_1"})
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
        EXPECT_LT(seam, std::max(3.0 * typical, 0.002)) << "channel " << c << ": seam step " << seam
                                                        << ", typical step " << typical;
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
        lists[std::make_pair(e.at("performer").get<std::string>(), e.at("list").get<std::string>())].insert(e.at("index").get<int>());
    // A short pick never plays the last clip, so these need several.
    for (const char* performer : {"normal", "big"}) {
        for (const char* list : {"jumpVoice", "stompVoice", "hitVoice", "chargeVoice", "landingVoice",
                                 "gameOverVoice", "gameStartVoice", "highScoreVoice", "newRecord"})
            EXPECT_GE(lists[std::make_pair(std::string(performer), std::string(list))].size(), 3u) << performer << " " << list;
        for (const char* single : {"comboHighVoice", "climaxHintVoice", "gameTitleVoice"})
            EXPECT_EQ(lists[std::make_pair(std::string(performer), std::string(single))].size(), 1u) << performer << " " << single;
    }
    EXPECT_GE(lists[std::make_pair(std::string("announcer"), std::string("scoreVoice"))].size(), 3u);
    EXPECT_GE(lists[std::make_pair(std::string("announcer"), std::string("outStanding"))].size(), 3u);
    EXPECT_GE(lists[std::make_pair(std::string("announcer"), std::string("hotSpotAudio"))].size(), 2u);
    EXPECT_EQ(lists[std::make_pair(std::string("announcer"), std::string("awesome"))].size(), 1u);
    EXPECT_GE(lists[std::make_pair(std::string("normal"), std::string("onUnMuteVoice"))].size(), 2u);
    // Unlock voices are indexed by song number 1 to 9.
    EXPECT_EQ(lists[std::make_pair(std::string("announcer"), std::string("unlockVoice"))], (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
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
