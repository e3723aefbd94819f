/*
 * Two coroutines advance xScale and yScale side by side, and LateUpdate applies both to the
 * transform and measures the real-time step they use next.
 */
#include "game/visual/TweenOut.h"

#include <algorithm>

#include "game/visual/ColorMath.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace game {

using namespace platform;

namespace {
float CubicOut(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u;
}
float QuinticOut(float t) {
    float u = 1.0f - t;
    return 1.0f - u * u * u * u * u;
}
}  // namespace

void TweenOut::Awake() {
    // Gives the coroutines a step to use before LateUpdate has measured one.
    absTimeDelta = Time::fixedDeltaTime;
    StartCoroutine(Width());
    StartCoroutine(Height());
}

void TweenOut::LateUpdate() {
    // The floor keeps both loops moving even on a zero delta, so Height needs at most about 60
    // steps.
    absTimeDelta = std::max(visual::RealDeltaTime(), 0.01f);
    transform()->SetLocalScale({xScale, yScale, 1.0f});
}

Routine TweenOut::Width() {
    float t = 0.0f;
    while (t < 0.75f) {
        t = std::min(t + absTimeDelta, 0.75f);
        xScale = 0.1f + (5.0f - 0.1f) * CubicOut(t / 0.75f);
        co_await NextFrame();
    }
}

Routine TweenOut::Height() {
    float t = 0.0f;
    while (t < 0.6f) {
        t = std::min(t + absTimeDelta, 0.6f);
        yScale = 5.0f + (0.015f - 5.0f) * QuinticOut(t / 0.6f);
        co_await NextFrame();
    }
    // Height finishes at 0.6 s, ahead of Width's 0.75 s, so the object goes at a width of about
    // 4.96.
    Destroy(gameObject());
}

}  // namespace game
