#pragma once
// Frame time as the engine publishes it. The engine writes these before each frame; game code
// reads them and may write timeScale, fixedDeltaTime and maximumDeltaTime at any moment.
#include <cstdint>

namespace platform {

struct Time {
    static inline float deltaTime = 0.0f;  // scaled; the fixed step inside FixedUpdate
    static inline float unscaledDeltaTime = 0.0f;
    static inline float timeScale = 1.0f;        // 0 allowed: scaled time stops
    static inline float fixedDeltaTime = 0.02f;  // scaled length of one physics step
    static inline float fixedUnscaledDeltaTime = 0.02f;
    static inline float maximumDeltaTime = 1.0f / 3.0f;  // cap on one frame's unscaled step
    static inline float time = 0.0f;                     // scaled seconds since start
    static inline float unscaledTime = 0.0f;
    static inline float fixedTime = 0.0f;
    static inline float realtimeSinceStartup = 0.0f;
    static inline float smoothDeltaTime = 0.0f;
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;
    // High-precision mirrors of time and unscaledTime, used by the scheduler.
    static inline double timeAsDouble = 0.0;
    static inline double unscaledTimeAsDouble = 0.0;

    // Real seconds of this frame whatever the time scale: the frame time divided by the time
    // scale, or the unscaled frame time while the scale is 0.
    static float realDeltaTime() {
        return timeScale > 0.0f ? deltaTime / timeScale : unscaledDeltaTime;
    }
};

}  // namespace platform
