#pragma once
// The named easing curves of the common tween engines (Robert Penner's equations), as a
// progress 0..1 in and an eased value out (0 at 0, 1 at 1). Curves are evaluated without
// clamping: a progress outside 0..1 extrapolates, and Back and Elastic overshoot as their
// shapes prescribe.
#include <optional>
#include <string_view>

namespace platform {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The default overshoot of the Back curves, and the default amplitude of the Elastic ones.
inline constexpr float kDefaultOvershoot = 1.70158f;

// `overshoot` is the Back curves' overshoot and the Elastic curves' amplitude (below 1 it
// acts as 1); `period` is the Elastic period, 0 meaning the default (0.3, or 0.45 for
// InOutElastic). Other curves ignore both.
float EaseEvaluate(Ease curve, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

// "OutQuad" <-> Ease::OutQuad, for curves named in data files.
std::string_view EaseName(Ease curve);
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace platform
