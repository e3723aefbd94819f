/*
 * Advances a phase on game time and turns it into a world x by a sine; y and z are fixed.
 */
#include "game/visual/SlideHint.h"

#include <algorithm>
#include <cmath>

#include "game/general/AssetHolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace game {

using namespace platform;

void SlideHint::Awake() {
    // A duration of zero or less keeps the default `v` and avoids a division by zero.
    if (sineDuration > 0.0f) v = 1.0f / sineDuration;
}

// The sides mirror about x = 3: at ratio 1 and phase 0, b = 0.25 gives 4 and b = -0.25 gives 2.
float SlideHint::PositionX(float b, float mag, float phase, float screenRatio) {
    float r = std::min(screenRatio, 1.3333334f);
    float s = b < 0.0f ? -1.0f : 1.0f;
    return 3.0f + s * (std::fabs(b) + 3.0f - 2.25f * r) + mag * std::sin(2.0f * Mathf::PI * phase);
}

void SlideHint::Update() {
    sineParam = std::fmod(sineParam + Time::deltaTime * v, 1.0f);
    float x = PositionX(boarderShift, magnetude, sineParam, AssetHolder::screenRatioAdjust());
    transform()->SetPosition({x, 4.0f, 6.0f});
}

}  // namespace game
