#pragma once
// EaseUtility: picks an easing equation by EaseStyle, interpolates with it and runs a value
// from a start to an end over time as a sequence.
#include <functional>

#include "platform/core/Coroutine.h"
#include "utility/ease/EaseImplement.h"
#include "utility/ease/EaseStyle.h"

namespace QuokilGames {

// (t, b, c, d) -> eased value; null means none.
using EaseDelegate = float (*)(float current, float initialValue, float totalChange,
                               float duration);

struct EaseUtility {
    // The equation of `style`, or null for a value outside the enumeration.
    static EaseDelegate Get(EaseStyle style);

    // The equation of `easeStyle` at the fraction t of the way from `from` to `to` (not
    // clamped). A style outside the enumeration falls back to linear.
    static float EasedLerp(float from, float to, float t, EaseStyle easeStyle);

    // A sequence: each frame OnUpdate receives the eased value for the scaled time elapsed so
    // far (the start value in its first step), then exactly `end`, then OnComplete runs.
    static platform::Routine To(float start, float end, float dur, EaseStyle ease,
                                std::function<void(float)> OnUpdate,
                                std::function<void()> OnComplete);

    // One accessor per equation.
    static EaseDelegate LinearEaseNone() { return &EaseImplement::LinearEaseNone; }
    static EaseDelegate LinearEaseIn() { return &EaseImplement::LinearEaseIn; }
    static EaseDelegate LinearEaseOut() { return &EaseImplement::LinearEaseOut; }
    static EaseDelegate LinearEaseInOut() { return &EaseImplement::LinearEaseInOut; }
    static EaseDelegate QuadEaseIn() { return &EaseImplement::QuadEaseIn; }
    static EaseDelegate QuadEaseOut() { return &EaseImplement::QuadEaseOut; }
    static EaseDelegate QuadEaseInOut() { return &EaseImplement::QuadEaseInOut; }
    static EaseDelegate BounceEaseIn() { return &EaseImplement::BounceEaseIn; }
    static EaseDelegate BounceEaseOut() { return &EaseImplement::BounceEaseOut; }
    static EaseDelegate BounceEaseInOut() { return &EaseImplement::BounceEaseInOut; }
    static EaseDelegate CircleEaseIn() { return &EaseImplement::CircleEaseIn; }
    static EaseDelegate CircleEaseOut() { return &EaseImplement::CircleEaseOut; }
    static EaseDelegate CircleEaseInOut() { return &EaseImplement::CircleEaseInOut; }
    static EaseDelegate CubicEaseIn() { return &EaseImplement::CubicEaseIn; }
    static EaseDelegate CubicEaseOut() { return &EaseImplement::CubicEaseOut; }
    static EaseDelegate CubicEaseInOut() { return &EaseImplement::CubicEaseInOut; }
    static EaseDelegate ElasticEaseIn() { return &EaseImplement::ElasticEaseIn; }
    static EaseDelegate ElasticEaseOut() { return &EaseImplement::ElasticEaseOut; }
    static EaseDelegate ElasticEaseInOut() { return &EaseImplement::ElasticEaseInOut; }
    static EaseDelegate ExpoEaseIn() { return &EaseImplement::ExpoEaseIn; }
    static EaseDelegate ExpoEaseOut() { return &EaseImplement::ExpoEaseOut; }
    static EaseDelegate ExpoEaseInOut() { return &EaseImplement::ExpoEaseInOut; }
    static EaseDelegate BackEaseIn() { return &EaseImplement::BackEaseIn; }
    static EaseDelegate BackEaseOut() { return &EaseImplement::BackEaseOut; }
    static EaseDelegate BackEaseInOut() { return &EaseImplement::BackEaseInOut; }
    static EaseDelegate QuartEaseIn() { return &EaseImplement::QuartEaseIn; }
    static EaseDelegate QuartEaseOut() { return &EaseImplement::QuartEaseOut; }
    static EaseDelegate QuartEaseInOut() { return &EaseImplement::QuartEaseInOut; }
    static EaseDelegate QuintEaseIn() { return &EaseImplement::QuintEaseIn; }
    static EaseDelegate QuintEaseOut() { return &EaseImplement::QuintEaseOut; }
    static EaseDelegate QuintEaseInOut() { return &EaseImplement::QuintEaseInOut; }
    static EaseDelegate SineEaseIn() { return &EaseImplement::SineEaseIn; }
    static EaseDelegate SineEaseOut() { return &EaseImplement::SineEaseOut; }
    static EaseDelegate SineEaseInOut() { return &EaseImplement::SineEaseInOut; }
    static EaseDelegate StrongEaseIn() { return &EaseImplement::StrongEaseIn; }
    static EaseDelegate StrongEaseOut() { return &EaseImplement::StrongEaseOut; }
    static EaseDelegate StrongEaseInOut() { return &EaseImplement::StrongEaseInOut; }
};

}  // namespace QuokilGames
