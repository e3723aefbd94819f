#pragma once
// The game keeps state in statics that outlive a scene: the trophies read from the store, the
// services signed in, the UI's current page, the finished runs, the shared objects made once.
// A test process loads scene after scene, so its fixtures put them back here, in one place
// that a new static joins.
namespace game {

// Every static of the game as a fresh launch has it. The engine's own (the store, input, time,
// the scene registry) are the fixtures' to reset.
void ResetForTests();

}  // namespace game
