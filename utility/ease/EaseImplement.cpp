/*
 * Evaluates easing curves as stateless functions. Most divide t by d to get a fraction, shape it
 * so that it runs from 0 to 1, then scale by c and shift by b, so d must not be zero. The in-out
 * forms measure t in half durations instead: values below 1 are the first half, and both halves
 * meet at b + c/2. The short Back and Elastic forms forward to their Full versions with default
 * shape values.
 */
#include "utility/ease/EaseImplement.h"

#include <cmath>

namespace QuokilGames {

namespace {
constexpr double kPi = 3.14159265358979323846;
float Pow(double x, double y) {
    return static_cast<float>(std::pow(x, y));
}
float Sin(double x) {
    return static_cast<float>(std::sin(x));
}
float Cos(double x) {
    return static_cast<float>(std::cos(x));
}
float Asin(double x) {
    return static_cast<float>(std::asin(x));
}
float Sqrt(double x) {
    return static_cast<float>(std::sqrt(x));
}
}  // namespace

// The four linear variants compute the same line; each exists so that every EaseStyle value has an
// equation of its own.
float EaseImplement::LinearEaseNone(float t, float b, float c, float d) {
    return c * t / d + b;
}
float EaseImplement::LinearEaseIn(float t, float b, float c, float d) {
    return c * t / d + b;
}
float EaseImplement::LinearEaseOut(float t, float b, float c, float d) {
    return c * t / d + b;
}
float EaseImplement::LinearEaseInOut(float t, float b, float c, float d) {
    return c * t / d + b;
}

float EaseImplement::QuadEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t + b;
}
float EaseImplement::QuadEaseOut(float t, float b, float c, float d) {
    t /= d;
    // With t as a fraction, halfway gives -0.5 * (0.5 - 2) = 0.75 of the change, and t = 1 gives
    // all of it.
    return -c * t * (t - 2.0f) + b;
}
float EaseImplement::QuadEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.0f;
    if (t < 1.0f) return c / 2.0f * t * t + b;
    t -= 1.0f;
    // t now runs 0..1 over the second half: 0 gives c/2, where the first half stopped, and 1 gives
    // c.
    return -c / 2.0f * (t * (t - 2.0f) - 1.0f) + b;
}

float EaseImplement::CubicEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t + b;
}
float EaseImplement::CubicEaseOut(float t, float b, float c, float d) {
    // Shifts the fraction to -1..0, so the cube plus 1 climbs from 0 to 1 and flattens at the end;
    // halfway gives 1 - 0.125 = 0.875.
    t = t / d - 1.0f;
    return c * (t * t * t + 1.0f) + b;
}
float EaseImplement::CubicEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.0f;
    if (t < 1.0f) return c / 2.0f * t * t * t + b;
    // Moves the second half from 1..2 to -1..0, so the sum below goes from 1 to 2 and the result
    // from c/2 to c.
    t -= 2.0f;
    return c / 2.0f * (t * t * t + 2.0f) + b;
}

float EaseImplement::QuartEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t + b;
}
float EaseImplement::QuartEaseOut(float t, float b, float c, float d) {
    t = t / d - 1.0f;
    // An even power loses the sign of t, so the whole term is negated here, unlike in the cubic
    // and quintic forms: t = -1 gives 0 and t = 0 gives c.
    return -c * (t * t * t * t - 1.0f) + b;
}
float EaseImplement::QuartEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.0f;
    if (t < 1.0f) return c / 2.0f * t * t * t * t + b;
    t -= 2.0f;
    return -c / 2.0f * (t * t * t * t - 2.0f) + b;
}

float EaseImplement::QuintEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t * t + b;
}
float EaseImplement::QuintEaseOut(float t, float b, float c, float d) {
    t = t / d - 1.0f;
    return c * (t * t * t * t * t + 1.0f) + b;
}
float EaseImplement::QuintEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.0f;
    if (t < 1.0f) return c / 2.0f * t * t * t * t * t + b;
    t -= 2.0f;
    return c / 2.0f * (t * t * t * t * t + 2.0f) + b;
}

float EaseImplement::StrongEaseIn(float t, float b, float c, float d) {
    return QuintEaseIn(t, b, c, d);
}
float EaseImplement::StrongEaseOut(float t, float b, float c, float d) {
    return QuintEaseOut(t, b, c, d);
}
float EaseImplement::StrongEaseInOut(float t, float b, float c, float d) {
    return QuintEaseInOut(t, b, c, d);
}

float EaseImplement::SineEaseIn(float t, float b, float c, float d) {
    // The cosine falls from 1 to 0 over a quarter wave, so -c + c cancels at the start and c
    // remains at the end.
    return -c * Cos(t / d * (kPi / 2.0)) + c + b;
}
float EaseImplement::SineEaseOut(float t, float b, float c, float d) {
    return c * Sin(t / d * (kPi / 2.0)) + b;
}
float EaseImplement::SineEaseInOut(float t, float b, float c, float d) {
    return -c / 2.0f * (Cos(kPi * t / d) - 1.0f) + b;
}

float EaseImplement::CircleEaseIn(float t, float b, float c, float d) {
    t /= d;
    // Beyond t = d the root's argument is negative and the result is NaN, so this curve cannot
    // extrapolate as the polynomial ones do.
    return -c * (Sqrt(1.0f - t * t) - 1.0f) + b;
}
float EaseImplement::CircleEaseOut(float t, float b, float c, float d) {
    t = t / d - 1.0f;
    return c * Sqrt(1.0f - t * t) + b;
}
float EaseImplement::CircleEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.0f;
    if (t < 1.0f) return -c / 2.0f * (Sqrt(1.0f - t * t) - 1.0f) + b;
    t -= 2.0f;
    return c / 2.0f * (Sqrt(1.0f - t * t) + 1.0f) + b;
}

float EaseImplement::ExpoEaseIn(float t, float b, float c, float d) {
    // At t = 0 the formula would give c * (1/1024 - 0.001), slightly off b, so the start is
    // returned exactly.
    if (t == 0.0f) return b;
    return c * Pow(2.0, 10.0f * (t / d - 1.0f)) + b - c * 0.001f;
}
float EaseImplement::ExpoEaseOut(float t, float b, float c, float d) {
    // The formula reaches only 1 - 1/1024 of the change at t = d; this test makes the end exact.
    if (t == d) return b + c;
    return c * (-Pow(2.0, -10.0f * t / d) + 1.0f) + b;
}
float EaseImplement::ExpoEaseInOut(float t, float b, float c, float d) {
    if (t == 0.0f) return b;
    if (t == d) return b + c;
    t /= d / 2.0f;
    if (t < 1.0f) return c / 2.0f * Pow(2.0, 10.0f * (t - 1.0f)) + b;
    t -= 1.0f;
    return c / 2.0f * (-Pow(2.0, -10.0f * t) + 2.0f) + b;
}

float EaseImplement::BackEaseIn(float t, float b, float c, float d) {
    return BackEaseInFull(t, b, c, d, kBackOvershoot);
}
float EaseImplement::BackEaseOut(float t, float b, float c, float d) {
    return BackEaseOutFull(t, b, c, d, kBackOvershoot);
}
float EaseImplement::BackEaseInOut(float t, float b, float c, float d) {
    return BackEaseInOutFull(t, b, c, d, kBackOvershoot);
}
float EaseImplement::BackEaseInFull(float t, float b, float c, float d, float s) {
    t /= d;
    // Negative while t is below s / (s + 1). With the default overshoot that is the first 63% of
    // the way, and the dip reaches about 10% of c behind b.
    return c * t * t * ((s + 1.0f) * t - s) + b;
}
float EaseImplement::BackEaseOutFull(float t, float b, float c, float d, float s) {
    t = t / d - 1.0f;
    return c * (t * t * ((s + 1.0f) * t + s) + 1.0f) + b;
}
float EaseImplement::BackEaseInOutFull(float t, float b, float c, float d, float s) {
    // Each half covers only c/2, so the same s would halve the dip. Scaling 1.70158 to about 2.595
    // keeps it near 10% of the full change.
    s *= 1.525f;
    t /= d / 2.0f;
    if (t < 1.0f) return c / 2.0f * (t * t * ((s + 1.0f) * t - s)) + b;
    t -= 2.0f;
    return c / 2.0f * (t * t * ((s + 1.0f) * t + s) + 2.0f) + b;
}

float EaseImplement::BounceEaseOut(float t, float b, float c, float d) {
    t /= d;
    // 7.5625 is 2.75 squared, so the first arc reaches exactly c at t = 1/2.75. The later arcs are
    // the same parabola, moved to its own centre and raised.
    if (t < 1.0f / 2.75f) return c * (7.5625f * t * t) + b;
    if (t < 2.0f / 2.75f) {
        // Centres the second arc, which is 0.5/2.75 wide on each side: its edges give 0.25 + 0.75
        // = 1 and join the neighbouring arcs without a jump.
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + b;
}
float EaseImplement::BounceEaseIn(float t, float b, float c, float d) {
    // Runs the out curve backwards in time and value. It passes 0 as the start so that b is added
    // only once.
    return c - BounceEaseOut(d - t, 0.0f, c, d) + b;
}
float EaseImplement::BounceEaseInOut(float t, float b, float c, float d) {
    // Each half plays a full bounce at double speed and half height; both give c/2 at t = d/2.
    if (t < d / 2.0f) return (c - BounceEaseOut(d - t * 2.0f, 0.0f, c, d)) * 0.5f + b;
    return BounceEaseOut(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

float EaseImplement::ElasticEaseIn(float t, float b, float c, float d) {
    return ElasticEaseInFull(t, b, c, d, 0.0f, 0.0f);
}
float EaseImplement::ElasticEaseOut(float t, float b, float c, float d) {
    return ElasticEaseOutFull(t, b, c, d, 0.0f, 0.0f);
}
float EaseImplement::ElasticEaseInOut(float t, float b, float c, float d) {
    return ElasticEaseInOutFull(t, b, c, d, 0.0f, 0.0f);
}

namespace {
// Amplitude and phase of the elastic curves: the amplitude never falls below the change.
void ElasticShape(float c, float p, float& a, float& s) {
    // asin below needs |c / a| of at most 1, so a smaller amplitude is replaced by c, sign
    // included, with a quarter period as phase. Otherwise s is chosen so that a * sin(2 pi s / p)
    // equals c: with a = 2c it is p/12.
    if (a == 0.0f || a < std::fabs(c)) {
        a = c;
        s = p / 4.0f;
    } else {
        s = static_cast<float>(p / (2.0 * kPi)) * Asin(c / a);
    }
}
}  // namespace

float EaseImplement::ElasticEaseInFull(float t, float b, float c, float d, float a, float p) {
    if (t == 0.0f) return b;
    t /= d;
    if (t == 1.0f) return b + c;
    if (p == 0.0f) p = d * 0.3f;
    float s = 0.0f;
    ElasticShape(c, p, a, s);
    t -= 1.0f;
    // t runs -1..0 here, so the swing grows from 1/1024 of its size to full size.
    return -(a * Pow(2.0, 10.0f * t) * Sin((t * d - s) * (2.0 * kPi) / p)) + b;
}
float EaseImplement::ElasticEaseOutFull(float t, float b, float c, float d, float a, float p) {
    if (t == 0.0f) return b;
    t /= d;
    if (t == 1.0f) return b + c;
    if (p == 0.0f) p = d * 0.3f;
    float s = 0.0f;
    ElasticShape(c, p, a, s);
    // The swing decays around b + c; at the start the phase s makes the sine term equal -c, which
    // cancels the change.
    return a * Pow(2.0, -10.0f * t) * Sin((t * d - s) * (2.0 * kPi) / p) + c + b;
}
float EaseImplement::ElasticEaseInOutFull(float t, float b, float c, float d, float a, float p) {
    if (t == 0.0f) return b;
    t /= d / 2.0f;
    if (t == 2.0f) return b + c;
    if (p == 0.0f) p = d * (0.3f * 1.5f);
    float s = 0.0f;
    ElasticShape(c, p, a, s);
    t -= 1.0f;
    // At t = 0 the sine term is -c, so this branch tends to c/2 and the next one starts at -c/2 +
    // c, the same value.
    if (t < 0.0f) return -0.5f * (a * Pow(2.0, 10.0f * t) * Sin((t * d - s) * (2.0 * kPi) / p)) + b;
    return a * Pow(2.0, -10.0f * t) * Sin((t * d - s) * (2.0 * kPi) / p) * 0.5f + c + b;
}

}  // namespace QuokilGames
