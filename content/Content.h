#pragma once
namespace content {
// Registers every scene and object template of the game with the engine.
void RegisterAll();
// Starts reading the game's art and drawing the glyphs of its texts on worker threads, so
// that they are ready, or nearly, when the first scenes ask for them; the app calls it before
// the renderer starts. Safe to call again (what is started or loaded is not started again).
void BeginLoading();
// Parts, for tests that build only some of them.
void RegisterPrefabs();
void RegisterPlayScenes();
void RegisterUi();
void RegisterBootScenes();
void RegisterTitle();
// A small scene of the general utility library's pieces, behind --scene UtilityDemo.
void RegisterDemo();
}  // namespace content
