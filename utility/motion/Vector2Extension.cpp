/*
 * Builds random vectors for the noise seeds and burst directions: one from two independent draws,
 * the other from a single angle, where pi/2 gives (0, 1).
 */
#include "utility/motion/Vector2Extension.h"

#include <cmath>

#include "platform/core/Random.h"

namespace QuokilGames {

platform::Vector2 Vector2Extension::RandomInSqaure() {
    const float u1 = platform::Random::Range(-1.0f, 1.0f);
    const float u2 = platform::Random::Range(-1.0f, 1.0f);
    return {u1, u2};
}

platform::Vector2 Vector2Extension::RandomOnCircle() {
    const float angle = platform::Random::Range(0.0f, 2.0f * platform::Mathf::PI);
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace QuokilGames
