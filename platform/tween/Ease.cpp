/*
 * Turns a progress value into an eased one with a closed formula per curve, and maps curves to and
 * from their names. EaseEvaluate does the arithmetic in one switch, leaning on small helpers for
 * the bounce, elastic and circular shapes. No state is kept, so a result depends on the arguments
 * alone. The name table is indexed by the enum's numeric value, which ties its order to the
 * enum's.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <iterator>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of equal steepness, each lifted so that neighbours meet at 1: the first reaches
// 7.5625 / (2.75 * 2.75) = 1 at t = 1 / 2.75, and the second starts there at 0.25 + 0.75. At t =
// 0.5 the second applies: t becomes about -0.04545 and the result is 0.765625.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Elastic shape parameters: an amplitude below 1 cannot reach the end value, so it is
// raised to 1 with the phase that suits it.
void ElasticShape(float& a, float p, float& s) {
    // p / 4 is what the other branch would give for a = 1, since asin(1) is a quarter turn.
    // Raising a also keeps 1 / a within the domain of asin.
    if (a < 1.0f) {
        a = 1.0f;
        s = p / 4.0f;
    } else {
        // This phase makes a * sin(s * kTwoPi / p) equal 1, so the OutElastic formula starts from
        // 0.
        s = p / kTwoPi * std::asin(1.0f / a);
    }
}

// sqrt of 1 - x^2 for the circular curves; past the end of the curve the argument turns
// negative and the curve holds its end value instead of becoming NaN.
float CircRoot(float x) {
    return std::sqrt(std::fmax(0.0f, 1.0f - x * x));
}

}  // namespace

float EaseEvaluate(Ease curve, float t, float overshoot, float period) {
    const float s = overshoot;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutQuad:
            // The InOut curves join two half-height pieces at 0.5, most of them by doubling t
            // first. Here t = 0.75 becomes 1.5, then 0.5, giving -0.5 * (-0.75 - 1) = 0.875.
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t;
            t -= 1.0f;
            return -0.5f * (t * (t - 2.0f) - 1.0f);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1.0f;
            return t * t * t + 1.0f;
        case Ease::InOutCubic:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t + 2.0f);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1.0f;
            return -(t * t * t * t - 1.0f);
        case Ease::InOutQuart:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t;
            t -= 2.0f;
            return -0.5f * (t * t * t * t - 2.0f);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1.0f;
            return t * t * t * t * t + 1.0f;
        case Ease::InOutQuint:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t * t * t + 2.0f);
        case Ease::InExpo:
            // The power alone gives 2^-10, about 0.001, at t = 0; the test makes the start exact.
            return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
            return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
        case Ease::InCirc:
            return 1.0f - CircRoot(t);
        case Ease::OutCirc:
            return CircRoot(t - 1.0f);
        case Ease::InOutCirc:
            t *= 2.0f;
            if (t < 1.0f) return -0.5f * (CircRoot(t) - 1.0f);
            return 0.5f * (CircRoot(t - 2.0f) + 1.0f);
        case Ease::InBack:
            // Dips below 0 before rising: with s = 1.70158, t = 0.2 gives about -0.046. With s = 0
            // it is a plain cubic.
            return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack:
            t -= 1.0f;
            return t * t * ((s + 1.0f) * t + s) + 1.0f;
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, so the larger factor keeps the dip near 0.1 for the
            // default overshoot.
            const float k = s * 1.525f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * (t * t * ((k + 1.0f) * t - k));
            t -= 2.0f;
            return 0.5f * (t * t * ((k + 1.0f) * t + k) + 2.0f);
        }
        case Ease::InElastic: {
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float a = overshoot, phase;
            // A zero period would divide by zero in the sine, so it selects the default.
            const float p = period == 0.0f ? 0.3f : period;
            ElasticShape(a, p, phase);
            t -= 1.0f;
            return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - phase) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float a = overshoot, phase;
            const float p = period == 0.0f ? 0.3f : period;
            ElasticShape(a, p, phase);
            return a * std::pow(2.0f, -10.0f * t) * std::sin((t - phase) * kTwoPi / p) + 1.0f;
        }
        case Ease::InOutElastic: {
            if (t == 0.0f) return 0.0f;
            if (t == 1.0f) return 1.0f;
            float a = overshoot, phase;
            const float p = period == 0.0f ? 0.3f * 1.5f : period;
            ElasticShape(a, p, phase);
            // Maps t to -1..1; both formulas give 0.5 at the joint, where t is 0.
            t = t * 2.0f - 1.0f;
            if (t < 0.0f)
                return -0.5f * (a * std::pow(2.0f, 10.0f * t) * std::sin((t - phase) * kTwoPi / p));
            return a * std::pow(2.0f, -10.0f * t) * std::sin((t - phase) * kTwoPi / p) * 0.5f +
                   1.0f;
        }
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return (1.0f - OutBounce(1.0f - t * 2.0f)) * 0.5f;
            return OutBounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value outside the enum, which then acts as Linear.
    return t;
}

namespace {
// Same order as Ease, because EaseName and ParseEase cast between index and enumerator.
constexpr std::string_view kNames[] = {
    "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
    "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
    "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
    "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
    "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
};
// Checks the count only, and relies on InOutBounce staying the last enumerator; swapped names
// would still compile.
static_assert(std::size(kNames) == static_cast<size_t>(Ease::InOutBounce) + 1);
}  // namespace

std::string_view EaseName(Ease curve) {
    return kNames[static_cast<size_t>(curve)];
}

// The match is exact and case-sensitive: "outQuad" yields nullopt.
std::optional<Ease> ParseEase(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace platform
