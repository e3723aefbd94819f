#pragma once
// Small numeric helpers shared by the visual components.
#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Time.h"

namespace game::visual {

inline float Approach(float value, float target, float rate, float dt) {
    return value + (target - value) * platform::Mathf::ApproachFactor(rate, dt);
}

// Red, green and blue approach the target's; alpha stays.
inline platform::Color ApproachRgb(platform::Color c, platform::Color target, float rate,
                                   float dt) {
    float k = platform::Mathf::ApproachFactor(rate, dt);
    return {c.r + (target.r - c.r) * k, c.g + (target.g - c.g) * k, c.b + (target.b - c.b) * k,
            c.a};
}

// An angle difference in degrees as the shorter signed turn, in (-180, 180].
inline float SignedTurn(float d) {
    d = d - std::floor(d / 360.0f) * 360.0f;
    d = platform::Mathf::Clamp(d, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The frame's real (unscaled) length as game time sees it: scaled time divided by the time
// scale. While time is stopped (scale 0) the division has no answer, so the engine's own
// unscaled step stands in.
inline float RealDeltaTime() {
    return platform::Time::realDeltaTime();
}

}  // namespace game::visual
