#pragma once

// The game's statics as a fresh launch has them, for fixtures that load the game's own scenes.
// Header-only: test_support links only the engine, and every user of this links the game.

#include "game/general/ResetForTests.h"
#include "platform/store/PlayerPrefs.h"

namespace testing_support {

// An empty in-memory store and every static of the game put back (no trophies, services or
// analytics state, no UI pages, the shared objects not yet made, a normal body and input open,
// no finished runs).
inline void ResetGameState() {
    platform::PlayerPrefs::OpenInMemory();
    game::ResetForTests();
}

}  // namespace testing_support
