#pragma once
// Stopping and resuming play for the overlays (pause, tutorial): the input gate, the avatar's
// focus (which eases the time scale), the camera shake and the music's muffling filter.
namespace game {

struct PlayFreeze {
    // Input off, time towards a standstill, no shake, the music muffled.
    static void Stop();
    // Input on, time back to normal, shake on. The music filter is the avatar's to release.
    static void Resume();
};

}  // namespace game
