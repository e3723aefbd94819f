#pragma once
namespace app {
// Registers every scene and object template of the game.
void RegisterContent();
// Starts loading the game's art and glyphs on worker threads (for runs that draw).
void BeginLoadingContent();
// Starts decoding the game's effects and voices on helper threads (for every run: they are
// heard without drawing too).
void PrefetchSounds();
}
