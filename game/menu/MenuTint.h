#pragma once
// The colour easing of the title menu's tinted icons: each frame a sprite's colour closes a
// share of the gap to its target, 10 % per frame at 60 frames per second and the same over
// a second at any other frame rate.
#include "platform/core/Math.h"

namespace platform {
class SpriteRenderer;
}

namespace game {

class MenuTint {
  public:
    // k = 1 - 0.9^(60 dt), within 0..1 (a negative or huge frame time cannot overshoot).
    static float Factor(float frameTime);
    // `current` moved toward `target` by Factor(frameTime), per channel.
    static platform::Color Toward(platform::Color current, platform::Color target, float frameTime);
    // Tints `renderer` toward `target` over the game's scaled frame time; null does nothing.
    static void Apply(platform::SpriteRenderer* renderer, platform::Color target);
};

}  // namespace game
