#pragma once
// One step of a named easing curve over a duration, as the buttons' appear and release
// animations use it: the caller keeps the progress, each call advances it by one frame.
#include "platform/tween/Ease.h"

namespace game {

struct EaseResult {
    float progress = 0.0f;
    float value = 0.0f;
};

struct EaseInfo {
    float duration = 1.0f;
    platform::Ease easeType = platform::Ease::Linear;
    // Kept with the curve's description; the curve is evaluated with its default
    // overshoot and amplitude.
    float overShoot = 1.70158f;

    EaseInfo() = default;
    EaseInfo(float _duration, platform::Ease _easeType, float _overShoot)
        : duration(_duration), easeType(_easeType), overShoot(_overShoot) {}

    // Advances `progress` by one frame (real time unless `isRelatedToTimeScale`) and evaluates
    // the curve there. The fraction is not clamped: the last step may pass 1.
    EaseResult GenerateValue(float progress, bool isRelatedToTimeScale) const;

    // The frame step in seconds: scaled, or real (scaled step over the time scale).
    static float FrameStep(bool isRelatedToTimeScale);
};

}  // namespace game
