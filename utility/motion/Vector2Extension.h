#pragma once
// Random 2-D vectors from the engine's seeded source.
#include "platform/core/Math.h"

namespace QuokilGames {

struct Vector2Extension {
    // (u1, u2), each uniform in [-1, 1].
    static platform::Vector2 RandomInSqaure();
    // (cos a, sin a), a uniform in [0, 2 pi]: always of length 1.
    static platform::Vector2 RandomOnCircle();
};

}  // namespace QuokilGames
