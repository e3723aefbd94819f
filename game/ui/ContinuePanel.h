#pragma once
// The continue offer: the panel slides in and counts 5 seconds of real time down, ticking at
// every whole second; the run controller waits on the countdown.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/tween/AnimationCurve.h"
#include "utility/core/SceneSingleton.h"

namespace game {

class SimpleScaleTweener;

class ContinuePanel : public QuokilGames::SceneSingleton<ContinuePanel> {
  public:
    static constexpr int countDownMax = 5;
    // Seconds left, in real time.
    static inline float countDown = 0.0f;

    Ref<platform::TextMesh> countDownText;
    // The slide-in from below, independent of the time scale.
    platform::AnimationCurve easeCurve = platform::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float easeTime = 0.3f;
    std::vector<Ref<SimpleScaleTweener>> allTickScaleTweener;
    Clip tickSFX;

    // Slides the panel in and starts the countdown; the handle ends with the countdown.
    platform::Coroutine StartCountDown();
    // Takes one second off, but only from 1.5 s after the start, and never below 0.
    static void SkipOneSecond();
    platform::Routine CountDown();

    void Awake() override;
};

}  // namespace game
