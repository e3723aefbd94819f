#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool noRender = false;
    bool fullscreen = false;
    int frames = -1;  // -1: until quit (window) or the headless default
    std::optional<uint64_t> seed;
    int fps = 40;
    int width = 540;
    int height = 960;
    bool sizeGiven = false;  // --size on the command line (else the remembered window's)
    std::optional<int> windowX, windowY;  // the remembered window's place
    std::string dataDir;
    std::string scene;
    std::string statsPath;
    std::string recordPath;
    std::string replayPath;
    std::string watchPath;  // a recording played back in a window, the player's input off
    std::string screenshotPath;
    std::string audioOutPath;
    std::string captureDir;  // every Nth drawn frame as a PNG
    int captureEvery = 1;
    std::string lang;
    std::string songPath;
    std::vector<std::string> musicDirs;  // listed in "My music" after the player's music folder
    bool autoplay = false;
};

// Parses argv. On a bad flag returns nullopt and puts a one-line message in `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* HelpText();

}  // namespace app
