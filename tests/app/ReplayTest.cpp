#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Replay.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {
// What the game would see of the pointer and the space key in one frame.
std::string Seen() {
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
    auto path = std::filesystem::temp_directory_path() / ("pulsehop-replay-" + std::to_string(getpid()));
    std::vector<std::string> live, replayed;
    {
        app::ReplayRecorder rec;
        std::string error;
        app::RecordingHeader header;
        header.seed = 42;
        ASSERT_TRUE(rec.Open(path.string(), header, error)) << error;
        Input::SetFrameObserver([&](const std::vector<InputEvent>& ev) { rec.Record(Engine::Instance().frame(), ev); });
        for (int f = 1; f <= 12; ++f) {
            if (f == 2) { Input::PointerDown({100, 50}); Input::PointerUp({100, 50}); }  // a tap inside one frame
            if (f == 5) Input::KeyDown(KeyCode::Space);
            if (f == 7) { Input::KeyUp(KeyCode::Space); Input::PointerDown({20, 30}); }
            if (f == 8) Input::PointerMove({25, 30});
            if (f == 10) Input::PointerUp({25, 30});
            Step();
            live.push_back(Seen());
        }
        Input::SetFrameObserver({});
        rec.Close(12);
    }
    Engine::Instance().Reset();
    app::ReplayPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(path.string(), error)) << error;
    EXPECT_EQ(player.seed(), 42u);
    EXPECT_EQ(player.frames(), 12);
    for (int f = 1; f <= 12; ++f) {
        player.Feed(Engine::Instance().frame() + 1);
        Step();
        replayed.push_back(Seen());
    }
    EXPECT_EQ(live, replayed);
    EXPECT_EQ(live[1], "DH..100");
    EXPECT_EQ(live[2], "..U.100") << "the release of a one-frame tap lands in the next frame";
    std::filesystem::remove(path);
}

TEST_F(Replays, MalformedRecordingsNameTheLine) {
    auto path = std::filesystem::temp_directory_path() / ("pulsehop-badreplay-" + std::to_string(getpid()));
    std::ofstream(path) << "pulsehop-replay 2\nversion " << app::GameVersion() << "\n12 jump 0 0 0\n";
    app::ReplayPlayer player;
    std::string error;
    EXPECT_FALSE(player.Load(path.string(), error));
    EXPECT_NE(error.find(":3:"), std::string::npos) << error;
    std::filesystem::remove(path);
}
