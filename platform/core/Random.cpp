/*
 * Every draw advances the single generator gRng, so a result depends on the seed and on all draws
 * made since InitState. The integer functions and value() consume raw 32-bit outputs; the shapes,
 * rotations and colours are built on top of value(). Adding or removing one draw shifts everything
 * drawn after it.
 */
#include "platform/core/Random.h"

namespace platform {

namespace {
// PCG32 (O'Neill): small state, good statistics, identical on every platform.
struct Pcg32 {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;
    uint32_t Next() {
        uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        // The mask keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined.
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    void Seed(uint64_t s) {
        state = 0;
        // The increment must be odd for the generator to reach its full period. The shift drops
        // the top bit of s, which still enters the state through the XOR below.
        inc = (s << 1u) | 1u;
        Next();
        state += 0x853c49e6748fea9bULL ^ s;
        Next();
    }
};
Pcg32 gRng;
uint64_t gSeed = 0;
}  // namespace

void Random::InitState(uint64_t seed) {
    gSeed = seed;
    gRng.Seed(seed);
}
uint64_t Random::seed() {
    return gSeed;
}
uint32_t Random::NextUInt() {
    return gRng.Next();
}

float Random::value() {
    // 24 bits over [0, 2^24 - 1] inclusive keeps 1.0 reachable.
    return static_cast<float>(gRng.Next() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits first, because max - min can overflow an int.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Rejection sampling: no modulo bias.
    uint32_t limit = UINT32_MAX - UINT32_MAX % span;
    // limit is a multiple of span. For span 10 it is 4294967290, so the top six values are redrawn
    // and each remainder is equally likely.
    uint32_t r;
    do r = gRng.Next();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + r % span);
}

// Redraws points from the square until one falls inside the circle, which spreads them evenly over
// the area. The number of draws varies.
Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float m = p.magnitude();
        // Points very near the centre are redrawn, since dividing by a tiny length would be
        // imprecise.
        if (m > 1e-3f) return p / m;
    }
}

Quaternion Random::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

// Takes exactly four draws even where a range is a single value, so changing the bounds does not
// shift later results.
Color Random::ColorHSV(float h0, float h1, float s0, float s1, float v0, float v1, float a0,
                       float a1) {
    float h = Mathf::Lerp(h0, h1, value());
    float s = Mathf::Lerp(s0, s1, value());
    float v = Mathf::Lerp(v0, v1, value());
    Color c = Color::HSVToRGB(h, s, v, true);
    c.a = Mathf::Lerp(a0, a1, value());
    return c;
}

}  // namespace platform
