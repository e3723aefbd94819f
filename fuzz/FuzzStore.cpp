// The saved progress opened from a damaged file: whatever the file holds, the store opens
// (moving it aside when it is damaged), reads and writes, and a second open finds what the
// first one wrote.
#include <cstdlib>
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "platform/store/PlayerPrefs.h"

using platform::PlayerPrefs;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fs::path dir = fuzz::Scratch() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string path = fuzz::WriteFile("store/prefs.db", data, size);
    (void)path;

    PlayerPrefs::Open(dir.string());
    (void)PlayerPrefs::GetInt("Score");
    (void)PlayerPrefs::GetInt("TotalScores");
    (void)PlayerPrefs::GetFloat("volume");
    (void)PlayerPrefs::GetString("Rated");
    const int total = PlayerPrefs::GetInt("TotalPlayTimes");
    const int next = total < 1000000 ? total + 1 : total;
    PlayerPrefs::SetInt("TotalPlayTimes", next);
    PlayerPrefs::SetString("Rated", "Y");
    const bool persistent = PlayerPrefs::IsPersistent();
    PlayerPrefs::Close();

    // What was written must be there when the game starts again.
    PlayerPrefs::Open(dir.string());
    if (persistent && PlayerPrefs::GetInt("TotalPlayTimes") != next) std::abort();
    PlayerPrefs::Close();
    return 0;
}
