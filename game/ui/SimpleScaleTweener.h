#pragma once
// Scales its object from startScale to targetScale with an easing curve; the continue
// panel pulses its tweeners at every tick of the countdown.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/tween/Ease.h"

namespace game {

class SimpleScaleTweener : public platform::Component {
  public:
    bool isIgnoreTimeScale = true;
    platform::Vector3 startScale{0, 0, 0};
    platform::Vector3 targetScale{1, 1, 1};
    float duration = 0.5f;
    platform::Ease ease = platform::Ease::InOutSine;

    void StartTween();
    // Completes any running scale tween of the object at once (no callbacks) and leaves it at
    // targetScale.
    void StopTween();
};

}  // namespace game
