#pragma once
// Vertices of the canvas UI. Colours travel as 8-bit channels, as the UI's meshes store them:
// a float colour is clamped to 0..1, scaled by 255 and rounded on the way in.
#include <cstdint>

#include "platform/core/Math.h"

namespace platform::ui {

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color32&) const = default;

    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct UIVertex {
    Vector3 position;
    Color32 color;
    Vector2 uv0;
};

// The engine's colour equality: equal when the squared distance of the four channels is
// below 1e-10 (so 8-bit vertex colours match only colours that are exactly representable).
bool ColorEquals(Color a, Color b);

}  // namespace platform::ui
