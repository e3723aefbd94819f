/*
 * Turns an EaseStyle into an equation and plays it over time. To calls EasedLerp once a frame,
 * which gets the function from Get and evaluates it over a duration of 1. The style's number is
 * the index into kByStyle, so the table and the enumeration must change together: 5 is
 * QuadEaseInOut and 6 is QuadEaseOut in both.
 */
#include "utility/ease/EaseUtility.h"

#include <array>

#include "platform/core/Time.h"

namespace QuokilGames {

namespace {
// In the enumeration's order; the table is what fixes the mapping from value to equation.
constexpr std::array<EaseDelegate, 37> kByStyle = {
    &EaseImplement::LinearEaseNone,   &EaseImplement::LinearEaseIn,  &EaseImplement::LinearEaseOut,
    &EaseImplement::LinearEaseInOut,  &EaseImplement::QuadEaseIn,    &EaseImplement::QuadEaseInOut,
    &EaseImplement::QuadEaseOut,      &EaseImplement::BounceEaseIn,  &EaseImplement::BounceEaseOut,
    &EaseImplement::BounceEaseInOut,  &EaseImplement::CircleEaseIn,  &EaseImplement::CircleEaseOut,
    &EaseImplement::CircleEaseInOut,  &EaseImplement::CubicEaseIn,   &EaseImplement::CubicEaseOut,
    &EaseImplement::CubicEaseInOut,   &EaseImplement::ElasticEaseIn, &EaseImplement::ElasticEaseOut,
    &EaseImplement::ElasticEaseInOut, &EaseImplement::ExpoEaseIn,    &EaseImplement::ExpoEaseOut,
    &EaseImplement::ExpoEaseInOut,    &EaseImplement::BackEaseIn,    &EaseImplement::BackEaseOut,
    &EaseImplement::BackEaseInOut,    &EaseImplement::QuartEaseIn,   &EaseImplement::QuartEaseOut,
    &EaseImplement::QuartEaseInOut,   &EaseImplement::QuintEaseIn,   &EaseImplement::QuintEaseOut,
    &EaseImplement::QuintEaseInOut,   &EaseImplement::SineEaseIn,    &EaseImplement::SineEaseOut,
    &EaseImplement::SineEaseInOut,    &EaseImplement::StrongEaseIn,  &EaseImplement::StrongEaseOut,
    &EaseImplement::StrongEaseInOut,
};
}  // namespace

EaseDelegate EaseUtility::Get(EaseStyle style) {
    const int index = static_cast<int>(style);
    // An EaseStyle can hold any int, for instance one cast from stored data, so the range is
    // tested before indexing.
    if (index < 0 || index >= static_cast<int>(kByStyle.size())) return nullptr;
    return kByStyle[static_cast<size_t>(index)];
}

float EaseUtility::EasedLerp(float from, float to, float t, EaseStyle easeStyle) {
    EaseDelegate ease = Get(easeStyle);
    // A value outside the list is a caller error; linear keeps the result meaningful.
    if (!ease) ease = &EaseImplement::LinearEaseNone;
    // A duration of 1 makes t itself the fraction: from 10 to 20 at 0.5, QuadEaseIn gives 10 *
    // 0.25 + 10 = 12.5.
    return ease(t, from, to - from, 1.0f);
}

platform::Routine EaseUtility::To(float start, float end, float dur, EaseStyle ease,
                                  std::function<void(float)> OnUpdate,
                                  std::function<void()> OnComplete) {
    float elapsed = 0.0f;
    // A dur of zero or less skips the loop, which also keeps the division away from zero; OnUpdate
    // then gets only the end value.
    while (elapsed < dur) {
        if (OnUpdate) OnUpdate(EasedLerp(start, end, elapsed / dur, ease));
        co_await platform::NextFrame();
        elapsed += platform::Time::deltaTime;
    }
    // The last step usually overshoots dur, and ExpoEaseIn stops short of its target, so the end
    // is passed directly instead of being evaluated.
    if (OnUpdate) OnUpdate(end);
    if (OnComplete) OnComplete();
}

}  // namespace QuokilGames
