// The flash analyser, and bot runs captured frame by frame: with reduced flashing no second
// holds more than three flashes; without it the same run shows more (so the check can fail);
// neither setting changes how the run plays.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/visual/Comfort.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/app/GameProcess.h"
#include "tools/flash/FlashAnalyser.h"

namespace {

namespace fs = std::filesystem;
using flashcheck::Analyse;
using flashcheck::Criterion;

// A square wave between two luminances, `hz` cycles a second, sampled at 40 frames a second.
std::vector<double> Square(double lo, double hi, double hz, double seconds) {
    std::vector<double> v;
    for (int i = 0; i < static_cast<int>(seconds * 40); ++i)
        v.push_back(std::fmod(i / 40.0 * hz, 1.0) < 0.5 ? lo : hi);
    return v;
}

TEST(FlashAnalyser, CountsOpposingChangesPerSecond) {
    struct Case {
        const char* what;
        std::vector<double> series;
        int worst;
    };
    std::vector<double> drift;
    for (int i = 0; i < 200; ++i) drift.push_back(0.05 + 0.4 * i / 200.0);
    const Case cases[] = {
        {"a dark screen blinking bright five times a second", Square(0.02, 0.6, 5, 3), 5},
        {"twice a second", Square(0.02, 0.6, 2, 3), 2},
        {"changes under a tenth", Square(0.10, 0.19, 8, 3), 0},
        {"both states brighter than 0.8", Square(0.82, 0.98, 8, 3), 0},
        {"a slow rise across five seconds", drift, 0},
        {"steady", std::vector<double>(80, 0.3), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Analyse(c.series, 40).worstFlashes, c.worst) << c.what;
    // The stricter reading counts a tenth of the brighter state: small swings on a dark screen.
    Criterion strict;
    strict.ofBrighter = true;
    EXPECT_EQ(Analyse(Square(0.02, 0.05, 5, 3), 40, strict).worstFlashes, 5);
    EXPECT_EQ(Analyse(Square(0.02, 0.05, 5, 3), 40).worstFlashes, 0);
}

TEST(FlashAnalyser, FindsAFlashInOneQuarterOfTheScreen) {
    // 8x8 frames: dark, with the top-left quarter blinking grey four times a second: too
    // little for the whole screen's mean to count, plenty for that quarter.
    std::vector<std::vector<double>> frames;
    for (int i = 0; i < 80; ++i) {
        std::vector<uint8_t> px(8 * 8 * 3, 10);
        if (std::fmod(i / 40.0 * 4, 1.0) < 0.5)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) std::fill_n(&px[(y * 8 + x) * 3], 3, uint8_t{150});
        frames.push_back(flashcheck::FrameLuminance(px.data(), 8, 8, 3));
    }
    int region = -1;
    EXPECT_EQ(flashcheck::AnalyseRegions(frames, 40, {}, &region).worstFlashes, 4);
    EXPECT_EQ(region, 1);
    EXPECT_NEAR(flashcheck::RelativeLuminance(255, 255, 255), 1.0, 1e-9);
    EXPECT_NEAR(flashcheck::RelativeLuminance(128, 128, 128), 0.2158605, 1e-6);
}

struct CapturedRunResult {
    int code = -1;
    std::string output;
    std::vector<std::vector<double>> frames;
    std::string stateHash;
    nlohmann::json runs;
};

// A bot run of the first song from its start (stomps, a hot spot and its combo within the
// frames), each frame captured small.
// The store is one per process: the data folders are written one after the other, before the
// runs start side by side.
fs::path Prepare(const std::string& name, const char* key) {
    const fs::path dir = game_process::Temp(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    if (key) {
        platform::PlayerPrefs::Open((dir / "data").string());
        platform::PlayerPrefs::SetInt(key, 1);
        platform::PlayerPrefs::Close();
    }
    return dir;
}

CapturedRunResult CapturedRun(fs::path dir) {
    CapturedRunResult r;
    const auto result = game_process::RunGame(
        "--headless --scene 1 --autoplay --seed 7 --frames 520 --size 270x480 --data-dir " +
        (dir / "data").string() + " --capture " + (dir / "frames").string() + " --stats " +
        (dir / "s.json").string());
    r.code = result.code;
    r.output = result.output;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir / "frames")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(f.c_str(), &w, &h, &n, 3);
        if (!px) continue;
        r.frames.push_back(flashcheck::FrameLuminance(px, w, h, 3));
        stbi_image_free(px);
    }
    std::ifstream in(dir / "s.json");
    nlohmann::json stats = nlohmann::json::parse(in, nullptr, false);
    if (stats.is_object()) r.stateHash = stats.value("state_hash", ""), r.runs = stats["runs"];
    fs::remove_all(dir);
    return r;
}

TEST(FlashRun, ReducedFlashingKeepsEverySecondAtThreeFlashesOrFewerAndPlayUnchanged) {
    const fs::path plainDir = Prepare("plain", nullptr),
                   calmDir = Prepare("calm", game::Comfort::PP_ReducedFlashing),
                   stillDir = Prepare("still", game::Comfort::PP_ReducedMotion);
    auto plain = std::async(std::launch::async, CapturedRun, plainDir);
    auto calm = std::async(std::launch::async, CapturedRun, calmDir);
    auto still = std::async(std::launch::async, CapturedRun, stillDir);
    const CapturedRunResult off = plain.get(), on = calm.get(), motion = still.get();
    for (const CapturedRunResult* r : {&off, &on, &motion}) {
        ASSERT_EQ(r->code, 0) << r->output;
        ASSERT_EQ(r->frames.size(), 520u);
    }
    int region = 0;
    const auto worstOff = flashcheck::AnalyseRegions(off.frames, 40, {}, &region);
    EXPECT_GT(worstOff.worstFlashes, 3)
        << "the plain run's combo should flash (region " << region << ")";
    const auto worstOn = flashcheck::AnalyseRegions(on.frames, 40, {}, &region);
    EXPECT_LE(worstOn.worstFlashes, 3)
        << "region " << region << ", from frame " << worstOn.worstWindowStart + 1;
    // Only the picture changed: the world ends in the same state.
    EXPECT_FALSE(off.stateHash.empty());
    EXPECT_EQ(on.stateHash, off.stateHash);
    EXPECT_EQ(motion.stateHash, off.stateHash);
    EXPECT_EQ(on.runs, off.runs);
    EXPECT_EQ(motion.runs, off.runs);
}

}  // namespace
