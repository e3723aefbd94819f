/*
 * Converts float colours to 8-bit channels and compares float colours with a small tolerance.
 */
#include "platform/ui/UIVertex.h"

#include <cmath>

namespace platform::ui {

namespace {
uint8_t Channel(float v) {
    // 0.5 becomes 127.5, which the default rounding mode takes to the even 128.
    return static_cast<uint8_t>(std::nearbyint(Mathf::Clamp01(v) * 255.0f));
}
}  // namespace

Color32 Color32::From(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

bool ColorEquals(Color a, Color b) {
    const Color d = a - b;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 9.9999994e-11f;
}

}  // namespace platform::ui
