// The executable as a user runs it: flags, exit codes and the --stats file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#include "platform/store/PlayerPrefs.h"
#include "tests/app/GameProcess.h"

using game_process::Result;
using game_process::RunGame;
using game_process::Temp;
using game_process::WriteWav;

// The stats file is the way most of these tests look into the game: it runs as a separate process
// and leaves its figures as JSON, which is parsed here once it has ended.
TEST(Executable, HeadlessRunWritesItsStats) {
    fs::path stats = Temp("s.json"), data = Temp("data");
    Result r = RunGame("--headless --no-render --frames 200 --seed 3 --data-dir " + data.string() +
                       " --stats " + stats.string());
    // An ASSERT, because a failed run may leave no stats file, and parsing an unreadable stream
    // throws instead of reporting the game's output.
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(stats);
    nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["frames"], 200);
    EXPECT_FALSE(j["scenes"].empty());
    // Only the presence of the percentiles is checked, as their values depend on the machine.
    EXPECT_TRUE(j["sim_ms_per_frame"].contains("p50"));
    EXPECT_TRUE(j["sim_ms_per_frame"].contains("p99"));
    EXPECT_GT(j["peak_rss_mb"].get<double>(), 0.0);
    fs::remove(stats);
    fs::remove_all(data);
}

TEST(Executable, BadFlagsGiveOneLineAndExitTwo) {
    // Each entry is wrong in its own way. `--no-render` alone is refused although it is accepted
    // beside `--headless`, which is why the unknown scene is tried with both: there the scene name
    // is the only mistake.
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--size 12", "--fps 0",
                             "--no-render", "--headless --scene NoSuchScene --no-render"}) {
        Result r = RunGame(args);
        EXPECT_EQ(r.code, 2) << args << ": " << r.output;
        EXPECT_NE(r.output.find("pulsehop: "), std::string::npos) << args;
    }
    Result help = RunGame("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos);
}

TEST(Executable, EachBadLaunchSaysWhatIsWrongOnceAndFails) {
    const fs::path data = Temp("bad-launch");
    const std::string quiet = " --headless --no-render --data-dir " + data.string();
    struct Case {
        std::string args, env;
        int code;
        const char* says;
    };
    // 2147483648 is 2^31, one above the largest 32-bit int, and the message must repeat it digit
    // for digit, so a number that wrapped would fail. Files cannot be created directly under /proc
    // even by root, so those cases fail for whichever user runs them. The last case leaves out
    // `--headless` and unsets the display variables; it expects 1, where the bad arguments expect
    // 2.
    const Case cases[] = {
        {"--scene 2147483648" + quiet, "", 2,
         "there is no scene '2147483648'; the scenes are Loading (0), "},
        {"--scene 42" + quiet, "", 2, "Title (11), Credits (12)"},
        {"--lang zz" + quiet, "", 2, "no texts in the language 'zz' (there are en, fr, el)"},
        {"--headless --frames 1 --screenshot /proc/x.png --data-dir " + data.string(), "", 2,
         "cannot write the screenshot file /proc/x.png"},
        {"--headless --frames 1 --screenshot " + data.string() + " --data-dir " + data.string(), "",
         2, "it is a folder"},
        {"--headless --frames 1 --capture /proc/frames --data-dir " + data.string(), "", 2,
         "cannot write frames into /proc/frames"},
        {"--frames 1 --data-dir " + data.string(),
         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 1, "no display"},
    };
    // Must exist before the loop: one case passes this folder as the screenshot file and expects
    // to be told so.
    fs::create_directories(data);
    for (const Case& c : cases) {
        Result r = RunGame(c.args, c.env);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
        // Exactly one newline: a second message or a warning beside the expected one fails the
        // case, even when the right text is there.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1)
            << c.args << ": " << r.output;
    }
    fs::remove_all(data);
}

TEST(Executable, ANormalStartPrintsNothing) {
    const fs::path data = Temp("quiet");
    // Through the loading screen and the logo to the title, with the first title's voice.
    Result r = RunGame("--headless --no-render --frames 480 --data-dir " + data.string());
    EXPECT_EQ(r.code, 0);
    // Compared whole, so a single stray line fails the test.
    EXPECT_EQ(r.output, "");
    fs::remove_all(data);
}

TEST(Executable, ANegativeSavedBestScoreOrCountReadsAsZero) {
    // A hand-edited store: the game itself names which keys are counts and best scores.
    const fs::path data = Temp("negative"), stats = Temp("negative.json");
    // A store left by a run that broke off could bring in other keys and change the score.
    fs::remove_all(data);
    ASSERT_TRUE(platform::PlayerPrefs::Open(data.string()));
    platform::PlayerPrefs::SetInt("Score", -175);
    platform::PlayerPrefs::SetInt("TotalScores", -5);
    // The game opens the same store from its own process, so this one is closed before the launch.
    platform::PlayerPrefs::Close();
    Result r = RunGame("--headless --no-render --frames 480 --data-dir " + data.string() +
                       " --stats " + stats.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(stats))["best_score"], 0);
    // The message has to name both the key and the bad value. For TotalScores this is the only
    // check, since the stats are read just for the best score.
    for (const char* key : {"\"Score\" (-175)", "\"TotalScores\" (-5)"})
        EXPECT_NE(r.output.find(std::string(key) + " cannot be negative"), std::string::npos)
            << r.output;
    fs::remove_all(data);
    fs::remove(stats);
}

namespace {
// An assets folder that is the build's own except for the files given, for a run of the game
// against damaged data.
fs::path AssetsWith(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& files) {
    // The first parent_path drops the file name, the second its folder: build/bin/game gives
    // build/assets. The links below store this path as written, so it has to be absolute; a
    // relative one would be resolved from the temporary folder.
    const fs::path real = fs::path(PULSEHOP_EXE).parent_path().parent_path() / "assets";
    const fs::path dir = Temp(name);
    // Creating a link throws if the name is taken, so leftovers go first.
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "data" && e.path().filename() != "manifest.json")
            fs::create_directory_symlink(e.path(), dir / e.path().filename());
    // `data` is a real folder holding one link per entry, so a single file in it can be swapped
    // while the others still come from the build.
    for (const auto& e : fs::directory_iterator(real / "data"))
        fs::create_symlink(e.path(), dir / "data" / e.path().filename());
    fs::copy_file(real / "manifest.json", dir / "manifest.json");
    // Give only manifest.json or files directly under data/. Other folders are links, and removing
    // a file below one would delete it from the build's own assets.
    for (const auto& [file, text] : files) {
        // This removes the link, not its target. Without it the stream would open through the link
        // and overwrite the build's data file.
        fs::remove(dir / file);
        std::ofstream(dir / file) << text;
    }
    return dir;
}
}  // namespace

TEST(Executable, DataFilesOfTheWrongTypeAreReportedAndPlayGoesOn) {
    // The manifest as built, with its first song's number a text and a path leaving the folder.
    const fs::path real = fs::path(PULSEHOP_EXE).parent_path().parent_path() / "assets";
    nlohmann::json manifest = nlohmann::json::parse(std::ifstream(real / "manifest.json"));
    for (auto& e : manifest["entries"])
        if (e["kind"] == "song" && e["number"] == 1) e["number"] = "1";
    manifest["entries"].push_back(
        {{"kind", "sfx"}, {"name", "tap"}, {"path", "../../../etc/passwd"}});
    // The theme has a text for a top-level number, a text for a nested number and a colour name.
    // The nested one is expected in the report under its dotted path, `bloom.iterations`.
    const fs::path assets = AssetsWith(
        "bad-assets",
        {{"data/themes.json", R"({"themes": [{"song": 1, "v": "9", "bloom": {"iterations": "2"},
                         "backgroundColorFrom": "navy"}]})"},
         {"manifest.json", manifest.dump()}});
    const fs::path data = Temp("bad-assets-data");
    // One scene is chosen by number and one by name, and both runs must report the same damage.
    for (const char* scene : {"1", "Title"}) {
        // Two different folders: `--data-dir` holds the player's store, while PULSEHOP_DATA_DIR
        // points the game at its assets.
        Result r = RunGame(std::string("--headless --no-render --autoplay --frames 600 --scene ") +
                               scene + " --data-dir " + data.string(),
                           "PULSEHOP_DATA_DIR=" + assets.string());
        // Damaged entries are reported but not fatal, unlike a missing assets folder, which ends
        // the run with 1.
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("themes.json: theme 1 (song 1), field \"v\" wants a number"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("field \"bloom.iterations\""), std::string::npos) << r.output;
        EXPECT_NE(
            r.output.find(
                "(\"tap\"), field \"path\": \"../../../etc/passwd\" leaves the assets folder"),
            std::string::npos)
            << r.output;
    }
    // remove_all deletes links without following them, so the build's assets stay.
    fs::remove_all(assets);
    fs::remove_all(data);
}

TEST(Executable, AReplayRepeatsTheRunExactly) {
    // Each run has its own data folder, so the replay cannot lean on anything the live run saved.
    fs::path rec = Temp("run.rec"), a = Temp("a.json"), b = Temp("b.json"), d1 = Temp("d1"),
             d2 = Temp("d2");
    Result live =
        RunGame("--headless --no-render --scene 1 --autoplay --seed 5 --frames 1500 --data-dir " +
                d1.string() + " --record " + rec.string() + " --stats " + a.string());
    ASSERT_EQ(live.code, 0) << live.output;
    // Scene, seed, frame count and autoplay are not given again: they have to come from the
    // recording for the figures below to agree.
    Result again = RunGame("--replay " + rec.string() + " --no-render --data-dir " + d2.string() +
                           " --stats " + b.string());
    ASSERT_EQ(again.code, 0) << again.output;
    nlohmann::json ja = nlohmann::json::parse(std::ifstream(a)),
                   jb = nlohmann::json::parse(std::ifstream(b));
    EXPECT_EQ(ja["frames"], jb["frames"]);
    EXPECT_EQ(ja["runs"], jb["runs"]);
    EXPECT_EQ(ja["score_now"], jb["score_now"]);
    EXPECT_EQ(ja["state_hash"], jb["state_hash"]);
    // Two runs in which nothing happened would also be equal. Either points now or a listed run is
    // enough: a score of 0 with two runs gives 2.
    EXPECT_GT(ja["score_now"].get<int>() + static_cast<int>(ja["runs"].size()), 0)
        << "the bot played";
    for (const fs::path& p : {rec, a, b}) fs::remove(p);
    fs::remove_all(d1);
    fs::remove_all(d2);
}

TEST(Executable, AHeadlessRunEndsTheSameWhereverItsSoundRenders) {
    // A machine with cores to spare renders each frame's sound on a worker beside the next
    // frame; a small one in the frame. The run must not tell the difference.
    std::vector<nlohmann::json> stats;
    // The variable forces each way of rendering in turn, so both are covered whatever number of
    // cores the test machine has.
    for (const char* how : {"frame", "worker"}) {
        fs::path s = Temp(std::string(how) + ".json"), d = Temp(std::string(how) + "-data");
        Result r = RunGame(
            "--headless --no-render --scene 1 --autoplay --seed 9 --frames 1500 "
            "--data-dir " +
                d.string() + " --stats " + s.string(),
            std::string("PULSEHOP_AUDIO_RENDER=") + how);
        ASSERT_EQ(r.code, 0) << how << ": " << r.output;
        stats.push_back(nlohmann::json::parse(std::ifstream(s)));
        fs::remove(s);
        fs::remove_all(d);
    }
    // Index 0 is the `frame` run and 1 the `worker` run, in loop order. Both exist here, because a
    // failed ASSERT in the loop leaves the test.
    EXPECT_EQ(stats[0]["runs"], stats[1]["runs"]);
    EXPECT_EQ(stats[0]["beats"], stats[1]["beats"]);
    EXPECT_EQ(stats[0]["state_hash"], stats[1]["state_hash"]);
    EXPECT_GT(stats[0]["beats"].get<int>(), 0) << "the music drove the beat colours";
}

TEST(Executable, TheUtilityDemoSceneRuns) {
    fs::path stats = Temp("demo.json");
    Result r = RunGame("--headless --no-render --scene UtilityDemo --frames 120 --stats " +
                       stats.string());
    ASSERT_EQ(r.code, 0) << r.output;
    nlohmann::json j = nlohmann::json::parse(std::ifstream(stats));
    // The whole array is compared, so the run must list this scene and no other.
    EXPECT_EQ(j["scenes"], nlohmann::json::array({"UtilityDemo"}));
    fs::remove(stats);
}

namespace {
// The share of a stretch of the left channel's energy that lies at `hz` (Goertzel).
double ShareAt(const fs::path& wav, double hz, double fromSeconds, double seconds) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    if (raw.size() < 44) return 0.0;
    // Assumes a plain 44-byte WAV header followed by 16-bit stereo at 48 kHz, so a frame is 4
    // bytes and the left sample is every second value.
    const int16_t* s = reinterpret_cast<const int16_t*>(raw.data() + 44);
    const size_t frames = (raw.size() - 44) / 4, first = static_cast<size_t>(fromSeconds * 48000);
    // The stretch is cut at the end of the file. A start beyond the end gives n = 0 instead of an
    // unsigned wrap, and the result is then 0.
    const size_t n =
        std::min(static_cast<size_t>(seconds * 48000), frames > first ? frames - first : 0);
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / 48000.0);
    double q1 = 0, q2 = 0, energy = 0;
    for (size_t i = 0; i < n; ++i) {
        const double x = s[2 * (first + i)] / 32768.0;
        energy += x * x;
        const double q0 = k * q1 - q2 + x;
        q2 = q1;
        q1 = q0;
    }
    const double power = q1 * q1 + q2 * q2 - k * q1 * q2;
    // Scaled so that a pure tone at `hz` gives about 1: with amplitude A, power is (A*n/2)^2 and
    // energy n*A^2/2, so 2*power/(n*energy) = 1. Sound spread over many frequencies gives a value
    // near 0, and silence gives 0 without a division.
    return energy > 0 ? 2.0 * power / (static_cast<double>(n) * energy) : 0.0;
}
}  // namespace

TEST(Executable, APlayersOwnSongPlaysInPlaceOfTheThemesAndABadOneIsNamed) {
    fs::path song = Temp("sine.wav"), out = Temp("out.wav"), plain = Temp("plain.wav"),
             junk = Temp("junk.mp3");
    std::vector<int16_t> samples;
    // 20 seconds of tone, each value pushed twice for left and right.
    for (int i = 0; i < 48000 * 20; ++i) {
        const auto v = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
        samples.push_back(v);
        samples.push_back(v);
    }
    WriteWav(song, samples, 48000);
    // The title plays its music at half speed: the 440 Hz tone sounds at 220 Hz there.
    const std::string base =
        "--headless --no-render --scene Title --frames 400 --data-dir " + Temp("songdata").string();
    Result r = RunGame(base + " --song " + song.string() + " --audio-out " + out.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // The control run differs only in lacking `--song`, which shows that the 220 Hz share comes
    // from the player's file and not from the title's own sound.
    ASSERT_EQ(RunGame(base + " --audio-out " + plain.string()).code, 0);
    EXPECT_GT(ShareAt(out, 220.0, 4.0, 4.0), 0.5) << "the tone carries the music";
    EXPECT_LT(ShareAt(plain, 220.0, 4.0, 4.0), 0.2) << "the theme's own song is broadband";

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // game opens it.
    std::ofstream(junk) << "not a song";
    Result bad = RunGame(base + " --song " + junk.string());
    EXPECT_EQ(bad.code, 0) << "the game goes on with its own songs";
    EXPECT_NE(bad.output.find("could not be decoded as a song"), std::string::npos) << bad.output;
    // This path is never created. An absent file and an undecodable one must give different
    // messages, and neither stops the game.
    Result missing = RunGame(base + " --song " + Temp("nothing.mp3").string());
    EXPECT_EQ(missing.code, 0);
    EXPECT_NE(missing.output.find("no song file at"), std::string::npos) << missing.output;
    for (const fs::path& p : {song, out, plain, junk}) fs::remove(p);
    // Asks for the name again, which relies on Temp giving the same path for the same name.
    fs::remove_all(Temp("songdata"));
}

TEST(Executable, MissingDataIsOneLineNamingTheFolderAndExitOne) {
    // Only named, never created.
    const fs::path nowhere = Temp("no-data");
    Result r =
        RunGame("--headless --no-render --frames 5", "PULSEHOP_DATA_DIR=" + nowhere.string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(nowhere.string()), std::string::npos) << r.output;
}
