#pragma once
// The player's own songs, from the executable's side: which folders "My music" lists (the
// player's music folder in a window; only --music-dir folders headless, so a headless run
// repeats on any machine), files dropped on the window, --song FILE (a run on that file, in
// the theme it is given), and the frame step that brings a chosen song's clip in.
#include <cstdint>
#include <optional>
#include <string>

#include "app/Options.h"
#include "platform/core/Engine.h"

namespace app {

// $XDG_MUSIC_DIR, else the one named in the user's user-dirs.dirs, else ~/Music.
std::string PlayersMusicFolder();

class CustomSong : public platform::EngineSystem {
  public:
    // Sets up the folders; with --song, measures the file (or takes its kept measure) and
    // chooses it, and a run with no --scene starts in its theme's play scene. A file that
    // cannot be played is named in one line and the game's own songs play.
    void Prepare(Options& o);
    void OnAfterLateUpdate() override;
    // A replay puts the song on in the frame the recorded run did.
    void HoldUntil(std::optional<int64_t> frame);
    // The frame the song was put on, once it was.
    std::optional<int64_t> arrivedFrame() const;
};

}  // namespace app
