/*
 * Connects the command line and the frame loop to the game's own-song support, whose state lives
 * in static members of CustomSongs. Prepare fills the folder list and may activate one file; after
 * that, the frame step and the replay calls just pass through to that state.
 */
#include "app/CustomSong.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/custom/CustomSongs.h"

namespace app {

namespace fs = std::filesystem;

std::string PlayersMusicFolder() {
    if (const char* d = std::getenv("XDG_MUSIC_DIR"); d && *d) return d;
    const char* home = std::getenv("HOME");
    const std::string h = home ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path dirs =
        (config && *config ? fs::path(config) : fs::path(h) / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    // XDG_MUSIC_DIR="$HOME/Music": the one form xdg-user-dirs writes.
    while (std::getline(in, line)) {
        const std::string key = "XDG_MUSIC_DIR=\"";
        // The size test keeps a line that stops at the opening quote from using it as the closing
        // one too, which would make the length below wrap around.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string v = line.substr(key.size(), line.size() - key.size() - 1);
        // With HOME as /home/me, "$HOME/Music" drops its first five characters and becomes
        // /home/me/Music.
        if (v.rfind("$HOME", 0) == 0) v = h + v.substr(5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return h.empty() ? std::string() : (fs::path(h) / "Music").string();
}

void CustomSong::Prepare(Options& o) {
    game::CustomSongs::Reset();
    game::CustomSongs::repeatable = o.headless;
    if (!o.headless)
        if (std::string mine = PlayersMusicFolder(); !mine.empty())
            game::CustomSongs::folders.push_back(mine);
    for (const std::string& d : o.musicDirs) game::CustomSongs::folders.push_back(d);
    // The folders are set up before this return because they are needed without --song too.
    if (o.songPath.empty()) return;

    std::error_code ec;
    const fs::path abs = fs::absolute(o.songPath, ec);
    if (ec || !fs::is_regular_file(abs, ec)) {
        std::fprintf(stderr, "pulsehop: no song file at %s; the game's own songs play\n",
                     o.songPath.c_str());
        return;
    }
    game::CustomSongs::extraFiles.push_back(abs.string());
    const game::CustomSongEntry entry = game::CustomSongs::DescribeFile(abs.string());
    game::CustomSongLook look;
    std::string error;
    if (!game::CustomSongs::MeasureNow(entry, look, error)) {
        std::fprintf(
            stderr, "pulsehop: %s could not be decoded as a song (%s); the game's own songs play\n",
            o.songPath.c_str(), error.c_str());
        return;
    }
    game::CustomSongs::Activate(entry, look);
    // An explicit --scene wins; since o is changed in place, the scene must be read after this
    // call.
    if (o.scene.empty()) o.scene = std::to_string(look.theme);
}

void CustomSong::OnAfterLateUpdate() {
    game::CustomSongs::FrameUpdate();
}

void CustomSong::HoldUntil(std::optional<int64_t> frame) {
    game::CustomSongs::holdClipUntil = frame;
}

std::optional<int64_t> CustomSong::arrivedFrame() const {
    return game::CustomSongs::clipArrivedFrame;
}

}  // namespace app
