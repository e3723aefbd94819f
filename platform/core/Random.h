#pragma once
// The engine's one seeded random source. Everything that must repeat for a seed draws here.
#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

class Random {
  public:
    static void InitState(uint64_t seed);
    static uint64_t seed();

    // Uniform in [0, 1], both ends included.
    static float value();
    // Float range: both ends included. Int range: upper bound excluded; returns min when
    // max <= min.
    static float Range(float min, float max);
    static int Range(int min, int max);
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
    static Color ColorHSV(float hueMin = 0, float hueMax = 1, float saturationMin = 0,
                          float saturationMax = 1, float valueMin = 0, float valueMax = 1,
                          float alphaMin = 1, float alphaMax = 1);
    // Raw 32 bits, for code that needs its own distribution.
    static uint32_t NextUInt();
};

}  // namespace platform
