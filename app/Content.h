#pragma once
namespace app {
// Registers every scene and object template of the game.
void RegisterContent();
}
