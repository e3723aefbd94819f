// A file dropped onto the window reaches the song list: SDL's drop event through the device
// layer, then the list, where the dropped file comes first.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/custom/CustomSongs.h"
#include "platform/device/SdlDevice.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using game::CustomSongs;

// CustomSongs keeps its state in statics, so it is reset on both sides of a test. The process id
// in the folder's name keeps test runs at the same time apart.
class DroppedFile : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        CustomSongs::Reset();
        CustomSongs::repeatable = false;
        dir_ = fs::temp_directory_path() / ("pulsehop-drop-" + std::to_string(getpid()));
        fs::create_directories(dir_ / "music");
        CustomSongs::folders = {(dir_ / "music").string()};
        ASSERT_TRUE(device_.Init(false)) << SDL_GetError();
    }
    void TearDown() override {
        device_.Shutdown();
        CustomSongs::Reset();
        fs::remove_all(dir_);
        EngineTest::TearDown();
    }
    // Pushes the event and pumps the queue in one go, so `onFileDropped` has already run when this
    // returns.
    void Drop(const fs::path& file) {
        SDL_Event e{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(file.c_str());  // the device frees it, as SDL's own drops
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        device_.PumpEvents();
    }
    // The entries are read only after the scan reports ready, and returned as a copy that later
    // scans leave alone.
    static std::vector<game::CustomSongEntry> List() {
        while (!CustomSongs::ScanReady()) usleep(1000);
        return CustomSongs::entries;
    }
    platform::SdlDevice device_;
    fs::path dir_;
};

TEST_F(DroppedFile, ComesFirstInTheListBesideTheFoldersSongs) {
    // Neither file holds audio, which is enough here: listing must not depend on a file being
    // playable.
    std::ofstream(dir_ / "music" / "a.wav") << "not a song";
    std::ofstream(dir_ / "elsewhere.ogg") << "not a song either";
    std::vector<std::string> seen;
    device_.onFileDropped = [&seen](const std::string& path) {
        seen.push_back(path);
        CustomSongs::AddFile(path);
    };
    Drop(dir_ / "elsewhere.ogg");
    Drop(dir_ / "elsewhere.ogg");
    ASSERT_EQ(seen.size(), 2u) << "each drop is handed on once";
    EXPECT_EQ(seen[0], (dir_ / "elsewhere.ogg").string());
    const auto list = List();
    ASSERT_EQ(list.size(), 2u) << "a file dropped twice is listed once";
    // By name "a.wav" would come before "elsewhere.ogg", so this order can only come from putting
    // the dropped file first.
    EXPECT_EQ(list[0].fileName, "elsewhere.ogg");
    EXPECT_FALSE(list[0].playable) << "it is listed with its reason, never a crash";
    EXPECT_FALSE(list[0].problem.empty());
    EXPECT_EQ(list[1].fileName, "a.wav");
}

}  // namespace
