#pragma once
namespace content {
// Registers every scene and object template of the game with the engine.
void RegisterAll();
// Parts, for tests that build only some of them.
void RegisterPrefabs();
void RegisterPlayScenes();
void RegisterUi();
void RegisterBootScenes();
void RegisterTitle();
// A small scene of the general utility library's pieces, behind --scene UtilityDemo.
void RegisterDemo();
}  // namespace content
