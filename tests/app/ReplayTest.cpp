/*
 * Checks that what the recorder writes, the player reads back: input, header, store, clock
 * readings and reachability, each tied to a frame number. Recordings pass between the two as a
 * file or as text in memory, and damaged text has to be refused with the line at fault. The
 * engine, the input observer, the clock script and the run history are shared by the whole
 * process, so hooks on local objects are detached before those objects go away. The last test
 * covers the best run kept for each song, which is itself a recording the player can load.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "app/BestRuns.h"
#include "app/Replay.h"
#include "game/general/RunHistory.h"
#include "platform/core/WallClock.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {
// What the game would see of the pointer and the space key in one frame.
std::string Seen() {
    // Each flag has a fixed place, with a dot when it is off, followed by the pointer's x cut to a
    // whole number. A press and hold at x = 100 reads "DH..100".
    std::string s;
    s += Input::GetMouseButtonDown(0) ? 'D' : '.';
    s += Input::GetMouseButton(0) ? 'H' : '.';
    s += Input::GetMouseButtonUp(0) ? 'U' : '.';
    s += Input::GetKeyDown(KeyCode::Space) ? 'S' : '.';
    s += std::to_string(static_cast<int>(Input::mousePosition().x));
    return s;
}
using Replays = testing_support::EngineTest;
}  // namespace

TEST_F(Replays, ARecordedRunFeedsBackTheSameInputFrameByFrame) {
    auto path =
        std::filesystem::temp_directory_path() / ("pulsehop-replay-" + std::to_string(getpid()));
    std::vector<std::string> live, replayed;
    {
        app::ReplayRecorder rec;
        std::string error;
        app::RecordingHeader header;
        header.seed = 42;
        ASSERT_TRUE(rec.Open(path.string(), header, error)) << error;
        // The observer stamps events with the engine's own frame number, the same count the replay
        // later passes to Feed.
        Input::SetFrameObserver(
            [&](const std::vector<InputEvent>& ev) { rec.Record(Engine::Instance().frame(), ev); });
        // The twelve frames cover a tap within one frame, a key held over frames 5 and 6, a key
        // release and a press in the same frame, and a drag. Frames with no events matter too,
        // since the held state must carry over.
        for (int f = 1; f <= 12; ++f) {
            if (f == 2) {
                Input::PointerDown({100, 50});
                Input::PointerUp({100, 50});
            }  // a tap inside one frame
            if (f == 5) Input::KeyDown(KeyCode::Space);
            if (f == 7) {
                Input::KeyUp(KeyCode::Space);
                Input::PointerDown({20, 30});
            }
            if (f == 8) Input::PointerMove({25, 30});
            if (f == 10) Input::PointerUp({25, 30});
            Step();
            live.push_back(Seen());
        }
        // The observer captures rec by reference, so it has to go before rec does.
        Input::SetFrameObserver({});
        rec.Close(12);
    }
    // The second pass must start from a reset engine, or frame numbers and held buttons would
    // carry over from the first.
    Engine::Instance().Reset();
    app::ReplayPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(path.string(), error)) << error;
    EXPECT_EQ(player.seed(), 42u);
    EXPECT_EQ(player.frames(), 12);
    for (int f = 1; f <= 12; ++f) {
        // The events must be in place before Step, so Feed gets the number of the frame about to
        // run, one past the current one.
        player.Feed(Engine::Instance().frame() + 1);
        Step();
        replayed.push_back(Seen());
    }
    EXPECT_EQ(live, replayed);
    // Comparing the two passes alone would also succeed if both saw nothing, so the tap is pinned
    // to exact values. Index 1 is frame 2.
    EXPECT_EQ(live[1], "DH..100");
    EXPECT_EQ(live[2], "..U.100") << "the release of a one-frame tap lands in the next frame";
    std::filesystem::remove(path);
}

namespace {
std::string Head() {
    return std::string("pulsehop-replay 2\nversion ") + app::GameVersion() + "\nseed 3\nfps 40\n";
}
}  // namespace

TEST_F(Replays, DamagedOrForeignRecordingsAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"", 1, "not a pulsehop recording"},
        {"RIFF....WAVEfmt \n", 1, "not a pulsehop recording"},
        {"pulsehop-replay 1\nseed 3\n", 1, "format 1; this build plays format 2"},
        {"pulsehop-replay 2\nversion 0.0.9\n", 2, "recorded by pulsehop 0.0.9; this is pulsehop"},
        {"pulsehop-replay 2\nseed 3\n", 2, "no game version"},
        {Head() + "12 jump 0 0 0\n", 5, "malformed event"},
        {Head() + "5 down 1 1 0\n4 up 1 1 0\n", 6, "out of order"},
        {Head() + "99999999999 down 1 1 0\n", 5, "expected a frame number"},
        {Head() + "-1 down 1 1 0\n", 5, "expected a frame number"},
        {Head() + "3 down 1 1 999\n", 5, "malformed event"},
        {Head() + "dt 99999999999 0.02\n", 5, "bad frame time"},
        {Head() + "dt 3 0.02\ndt 2 0.02\n", 6, "out of order"},
        {Head() + "wall 3000000000 5\n", 5, "bad clock reading"},
        {Head() + "net 3 7\n", 5, "bad reachability"},
        {Head() + "store 4000000000\n", 5, "bad store count"},
        {Head() + "store 2\npref i Score 12\nframes 10\n", 7, "fewer entries than its count"},
        {Head() + "store 1\npref i Score 12\npref i Lights 1\n", 7, "more store entries"},
        {Head() + "store 1\npref x Score 12\n", 6, "malformed store entry"},
        {Head() + "store 1\npref i Score 99999999999\n", 6, "malformed store entry"},
        {Head() + "40 down 1 1 0\nframes 20\n", 6, "ends before the last recorded frame"},
        {Head() + "frames 20\n3 down 1 1 0\n", 6, "nothing may follow"},
        {Head() + "fps 0\n", 5, "bad frame rate"},
        {Head() + "size 10 99999\n", 5, "bad size"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        app::ReplayPlayer player;
        std::string error;
        EXPECT_FALSE(player.Parse(in, "r.rec", error)) << c.text;
        EXPECT_NE(error.find("r.rec:" + std::to_string(c.line) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // In range, a late frame costs nothing: nothing is set aside by frame number.
    std::istringstream late(Head() +
                            "dt 1999999999 0.5\n1999999999 down 1 1 0\nframes 2000000000\n");
    app::ReplayPlayer player;
    std::string error;
    EXPECT_TRUE(player.Parse(late, "r.rec", error)) << error;
    EXPECT_EQ(player.FrameTime(1999999999), 0.5);
    // A frame without a recorded time gives an empty result rather than zero, so a caller can tell
    // it from a real frame time.
    EXPECT_FALSE(player.FrameTime(7));
}

TEST_F(Replays, TheHeaderAndTheStoreReadBackAsWritten) {
    app::RecordingHeader h;
    // This is 2^53 + 1, which a double cannot hold, so a seed that passed through floating point
    // would come back changed.
    h.seed = 9007199254740993ull;
    h.fps = 60;
    h.scene = "Title";
    h.lang = "el";
    h.width = 720;
    h.height = 1280;
    // Spaces and a percent sign would upset a format that splits on blanks or escapes with percent
    // signs unless they are encoded.
    h.songPath = "/music/my song %1.mp3";
    h.songHash = "0123456789abcdef";
    h.startUtc = 1798075800.123456789;
    // The entries mix integer, float and string values. The newline and the control byte must not
    // break a format made of lines, and 0.1f must come back as the same float.
    h.store = {{"", std::string("empty key")},
               {"Rated", std::string("Y")},
               {"Score", 297},
               {"gs.name", std::string("two words\nand a line\x01")},
               {"ratio", 0.1f},
               {"z", std::string()}};
    app::ReplayRecorder rec;
    rec.OpenInMemory(h);
    rec.OnReading(4, 1798075835.5);
    rec.OnReachability(6, NetworkReachability::NotReachable);
    // Closing at frame 10 puts the end after the readings of frames 4 and 6; a recording that ends
    // before its last recorded frame is refused.
    rec.Close(10);
    std::istringstream in(rec.text());
    app::ReplayPlayer player;
    std::string error;
    ASSERT_TRUE(player.Parse(in, "mem", error)) << error << "\n" << rec.text();
    const app::RecordingHeader& r = player.header();
    EXPECT_EQ(r.seed, h.seed);
    EXPECT_EQ(r.fps, 60);
    EXPECT_EQ(r.scene, "Title");
    EXPECT_EQ(r.lang, "el");
    EXPECT_EQ(r.width, 720);
    EXPECT_EQ(r.height, 1280);
    EXPECT_EQ(r.songPath, h.songPath);
    EXPECT_EQ(r.songHash, h.songHash);
    EXPECT_EQ(r.startUtc, h.startUtc) << "bit for bit";
    EXPECT_EQ(r.store, h.store);
    EXPECT_EQ(player.Reading(4), 1798075835.5);
    // Reachability was recorded at frame 6, so frame 5 has no value yet.
    EXPECT_FALSE(player.Reachability(5));
    EXPECT_EQ(player.Reachability(9), NetworkReachability::NotReachable)
        << "in force from its frame on";
}

TEST_F(Replays, AWindowRunsClockReadingsDecideTheReplaysCoolDown) {
    // A window run whose process was stopped for 35 s between frames 3 and 4: its frame times
    // say 1/60 s, its clock readings say otherwise, and the replay goes by the readings.
    std::istringstream in(Head() +
                          "clock 1000\nstore 0\ndt 1 0.016\ndt 2 0.016\ndt 3 0.016\ndt 4 0.016\n"
                          "wall 2 1000.032\nwall 4 1035.05\nframes 5\n");
    app::ReplayPlayer player;
    std::string error;
    ASSERT_TRUE(player.Parse(in, "w.rec", error)) << error;
    // The virtual clock starts at the recorded 1000 and has 1/40 s as its fixed step, which frame
    // 5 falls back on because the recording gives times for frames 1 to 4 only.
    WallClock::UseVirtual(player.header().startUtc, 1.0 / 40);
    WallClock::SetScript(&player);
    std::vector<double> readings;
    for (int64_t f = 1; f <= 5; ++f) {
        // The frame time is asked for by number before the step, so the script can supply the
        // recorded one.
        Engine::Instance().Step(WallClock::FrameTime(f));
        readings.push_back(WallClock::UtcSeconds());
    }
    // The clock was given a pointer to the local player, so it is detached before the player is
    // destroyed.
    WallClock::SetScript(nullptr);
    ASSERT_EQ(readings.size(), 5u);
    EXPECT_DOUBLE_EQ(readings[0], 1000.016);
    EXPECT_DOUBLE_EQ(readings[1], 1000.032);
    // Adding up frame times would give 1000.064 here; the recorded reading replaces that sum, and
    // frame 5 counts on from it to 1035.075.
    EXPECT_DOUBLE_EQ(readings[3], 1035.05);
    EXPECT_DOUBLE_EQ(readings[4], 1035.05 + 1.0 / 40)
        << "past the recorded frame times, the fixed step";
}

TEST_F(Replays, ASongsBestRunIsKeptUntilARunBeatsIt) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("pulsehop-best-" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id could already hold better scores.
    std::filesystem::remove_all(dir);
    app::ReplayRecorder session;
    session.OpenInMemory(app::RecordingHeader{});
    // The history is shared by the whole process, so it is emptied before use and again at the
    // end.
    auto& runs = game::RunHistory::runs;
    runs.clear();
    // Gives -1 when the file does not load or holds no best run, which none of the scores used
    // here can equal.
    auto bestOf = [&](int song) {
        app::ReplayPlayer kept;
        std::string error;
        if (!kept.Load(app::BestRuns::PathFor(dir.string(), song), error) || !kept.best())
            return -1;
        return kept.best()->score;
    };
    {
        app::BestRuns best(dir.string());
        for (auto [song, score, frame] :
             {std::tuple{2, 50, 100}, {2, 40, 200}, {5, 10, 300}, {2, 60, 400}}) {
            runs.push_back({score, 0, false, false, 90, song});
            best.AfterFrame(session, frame);
        }
        // Song 2 is saved at 50, not at 40, and again at 60; song 5 is saved once at 10.
        EXPECT_EQ(best.saved(), 3);
    }
    EXPECT_EQ(bestOf(2), 60);
    EXPECT_EQ(bestOf(5), 10);
    app::ReplayPlayer kept;
    std::string error;
    ASSERT_TRUE(kept.Load(app::BestRuns::PathFor(dir.string(), 2), error)) << error;
    // The run lasted 90 frames and ended at frame 400, so it began at 400 - 90 = 310.
    EXPECT_EQ(kept.best()->fromFrame, 310) << "the run's first frame";
    EXPECT_EQ(kept.frames(), 400) << "the recording ends with the run";

    // A later session reads what was kept; a file of another version holds no best.
    std::ofstream(app::BestRuns::PathFor(dir.string(), 5)) << "pulsehop-replay 2\nversion 0.0.1\n";
    // A new session starts with an empty history, so what it knows of earlier scores has to come
    // from the files.
    runs.clear();
    app::BestRuns later(dir.string());
    for (auto [song, score] : {std::pair{2, 55}, {5, 3}}) {
        runs.push_back({score, 0, false, false, 10, song});
        later.AfterFrame(session, 500);
    }
    EXPECT_EQ(bestOf(2), 60);
    // The 10 was lost when the file was overwritten with one of another version, so even a 3
    // counts as the best. Song 2 keeps its 60 because 55 does not beat it.
    EXPECT_EQ(bestOf(5), 3);
    runs.clear();
    std::filesystem::remove_all(dir);
}
