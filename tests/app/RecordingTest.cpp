// Runs that repeat: a headless run does not depend on the machine's clock, load or network; a
// recording replays the whole run from the file alone without touching the player's progress.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "tests/app/GameProcess.h"

using namespace game_process;
using nlohmann::json;

namespace {

json Stats(const fs::path& p) {
    return json::parse(std::ifstream(p));
}

// A short song of the player's own: a tone that rises over its length.
fs::path WriteSong(const std::string& name, double hz) {
    const fs::path song = Temp(name);
    std::vector<int16_t> samples;
    for (int i = 0; i < 48000 * 12; ++i) {
        const auto v = static_cast<int16_t>(
            9000.0 * std::sin(2.0 * M_PI * hz * (1.0 + i / 960000.0) * i / 48000.0));
        samples.push_back(v);
        samples.push_back(v);
    }
    WriteWav(song, samples, 48000);
    return song;
}

struct Cleanup {
    std::vector<fs::path> paths;
    ~Cleanup() {
        std::error_code ec;
        for (const fs::path& p : paths) fs::remove_all(p, ec);
    }
};

}  // namespace

// The fixed bot run from boot. A change that alters play updates these values on purpose, in
// the same commit, and says why in its message: anything else that moves them is a fault.
TEST(GoldenRun, TheBotRunFromBootEndsWhereItAlwaysHas) {
    Cleanup c{{Temp("golden.json"), Temp("golden-data")}};
    Result r = RunGame("--headless --no-render --autoplay --seed 7 --frames 12000 --data-dir " +
                       c.paths[1].string() + " --stats " + c.paths[0].string());
    ASSERT_EQ(r.code, 0) << r.output;
    const json j = Stats(c.paths[0]);
    EXPECT_EQ(j["state_hash"], "a7543a294ab148f4");
    EXPECT_EQ(j["runs"], json::parse(R"([
        {"score": 155, "hot_spots": 6, "continued": true, "interrupted": true, "frames": 2405, "song": 1},
        {"score": 134, "hot_spots": 5, "continued": true, "interrupted": false, "frames": 2559, "song": 5},
        {"score": 216, "hot_spots": 8, "continued": true, "interrupted": false, "frames": 3893, "song": 5},
        {"score": 126, "hot_spots": 5, "continued": true, "interrupted": false, "frames": 1960, "song": 8}])"));
}

TEST(RepeatableRuns, AHeadlessRunIgnoresTheWallClockAndTheNetwork) {
    // faketime runs the wall clock fifty times fast: every second of the run looks like more
    // than the big-body cool-down. unshare -n runs it with no network interface up (it needs
    // the right to make a namespace; where it has none that case is left out).
    const std::string args = "--headless --no-render --scene 1 --autoplay --seed 7 --frames 7000";
    std::vector<json> seen;
    for (const char* wrapper : {"", "faketime -f '+0 x50'", "unshare -n"}) {
        const std::string tag = std::to_string(seen.size());
        Cleanup c{{Temp("clock" + tag + ".json"), Temp("clock" + tag)}};
        if (std::string(wrapper) == "unshare -n" && RunGame("--version", wrapper).code != 0)
            continue;
        Result r =
            RunGame(args + " --data-dir " + c.paths[1].string() + " --stats " + c.paths[0].string(),
                    wrapper);
        ASSERT_EQ(r.code, 0) << wrapper << ": " << r.output;
        seen.push_back(Stats(c.paths[0]));
        EXPECT_EQ(seen.back()["state_hash"], seen.front()["state_hash"]) << wrapper;
        EXPECT_EQ(seen.back()["runs"], seen.front()["runs"]) << wrapper;
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GE(seen.front()["runs"].size(), 2u) << "the runs went through the title's cool-down";
}

TEST(RepeatableRuns, APlayersOwnSongArrivesOnTheSameFrameEveryTime) {
    Cleanup c{
        {WriteSong("own.wav", 330.0), Temp("own-a.wav"), Temp("own-b.wav"), Temp("own-data")}};
    for (int i = 1; i <= 2; ++i) {
        Result r =
            RunGame("--headless --no-render --scene 1 --autoplay --seed 4 --frames 200 --song " +
                    c.paths[0].string() + " --data-dir " + c.paths[3].string() + "-" +
                    std::to_string(i) + " --audio-out " + c.paths[static_cast<size_t>(i)].string());
        ASSERT_EQ(r.code, 0) << r.output;
        c.paths.push_back(c.paths[3].string() + "-" + std::to_string(i));
    }
    const std::string a = Slurp(c.paths[1]), b = Slurp(c.paths[2]);
    EXPECT_GT(a.size(), 48000u * 4u * 4u);
    EXPECT_TRUE(a == b) << "the two runs' sound differs";
}

TEST(Recordings, AReplayNeedsNothingButTheFileAndLeavesTheStoreAlone) {
    Cleanup c{{WriteSong("rec-song.wav", 262.0), Temp("rec.rec"), Temp("rec-live.json"),
               Temp("rec-replay.json"), Temp("rec-data"), Temp("rec-home")}};
    const fs::path &song = c.paths[0], &rec = c.paths[1], &live = c.paths[2], &again = c.paths[3],
                   &data = c.paths[4], &home = c.paths[5];
    // A player with progress: one session first, then the recorded one from that store.
    ASSERT_EQ(
        RunGame("--headless --no-render --scene 1 --autoplay --seed 2 --frames 2600 --data-dir " +
                data.string())
            .code,
        0);
    Result r = RunGame(
        "--headless --no-render --scene 3 --lang fr --autoplay --seed 3 --frames 4200 --song " +
        song.string() + " --data-dir " + data.string() + " --record " + rec.string() + " --stats " +
        live.string());
    ASSERT_EQ(r.code, 0) << r.output;
    const json a = Stats(live);
    ASSERT_FALSE(a["runs"].empty()) << "a run ended in the recording";
    EXPECT_EQ(a["runs"][0]["song"], 3) << "the play scene chose its own song";
    EXPECT_EQ(a["language"], "fr");

    const auto stored = [&] {
        std::string all;
        for (const auto& e : fs::recursive_directory_iterator(data))
            if (e.is_regular_file()) all += e.path().string() + ":" + Slurp(e.path());
        return all;
    };
    const std::string before = stored();
    // The environment points elsewhere: a replay must not fall back on a default data folder.
    r = RunGame("--replay " + rec.string() + " --no-render --data-dir " + data.string() +
                    " --stats " + again.string(),
                "XDG_DATA_HOME=" + home.string() + " HOME=" + home.string() + " LANG=el_GR.UTF-8");
    ASSERT_EQ(r.code, 0) << r.output;
    const json b = Stats(again);
    for (const char* key :
         {"frames", "runs", "score_now", "scenes", "state_hash", "language", "beats"})
        EXPECT_EQ(a[key], b[key]) << key;
    EXPECT_EQ(stored(), before) << "the player's store and files are untouched";
    EXPECT_FALSE(fs::exists(home)) << "nothing written to a default folder";

    // The song the run was recorded with is part of it.
    WriteSong("rec-song.wav", 300.0);
    r = RunGame("--replay " + rec.string() + " --no-render");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("is not the one the run was recorded with"), std::string::npos)
        << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST(Recordings, OptionsThatWouldChangeTheRunAreRefusedBesideAReplay) {
    for (const char* extra : {"--seed 3", "--scene 2", "--lang el", "--autoplay", "--fps 60",
                              "--size 300x600", "--song x.wav", "--watch x.rec"}) {
        Result r = RunGame(std::string("--replay whatever.rec ") + extra);
        EXPECT_EQ(r.code, 2) << extra;
        EXPECT_TRUE(r.output.find("leave out --") != std::string::npos ||
                    r.output.find("cannot be used together") != std::string::npos)
            << extra << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

TEST(Recordings, ASongsBestRunIsKeptInTheDataFolderAndPlaysBack) {
    Cleanup c{{Temp("best-data"), Temp("best-live.json"), Temp("best-replay.json")}};
    Result r =
        RunGame("--headless --no-render --scene 1 --autoplay --seed 7 --frames 3000 --data-dir " +
                c.paths[0].string() + " --stats " + c.paths[1].string());
    ASSERT_EQ(r.code, 0) << r.output;
    const json live = Stats(c.paths[1]);
    ASSERT_EQ(live["runs"].size(), 1u);
    const fs::path kept = c.paths[0] / "best-runs" / "song1.rec";
    ASSERT_TRUE(fs::exists(kept));
    r = RunGame("--replay " + kept.string() + " --no-render --stats " + c.paths[2].string());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Stats(c.paths[2])["runs"], live["runs"]);
}
