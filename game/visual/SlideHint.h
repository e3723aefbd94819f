#pragma once
// The title's slide hint: an arrow that swings gently just inside the screen's side edge.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

class SlideHint : public platform::Component {
  public:
    float boarderShift = 0.25f;  // negative: the left edge
    float sineDuration = 2.0f;
    float sineParam = 0.0f;
    float v = 0.5f;  // 1 / sineDuration, set on creation
    float magnetude = 0.15f;

    // World x for a swing phase and a screen ratio.
    static float PositionX(float boarderShift, float magnetude, float sineParam, float screenRatio);

    void Awake() override;
    void Update() override;
};

}  // namespace game
