#include "game/ui/EaseInfo.h"

#include "platform/core/Time.h"

namespace game {

using platform::Time;

float EaseInfo::FrameStep(bool isRelatedToTimeScale) {
    if (isRelatedToTimeScale) return Time::deltaTime;
    // A stopped clock (time scale 0) would make the quotient 0/0; the real frame time is what
    // the quotient stands for.
    if (Time::timeScale <= 0.0f) return Time::unscaledDeltaTime;
    return Time::deltaTime / Time::timeScale;
}

EaseResult EaseInfo::GenerateValue(float progress, bool isRelatedToTimeScale) const {
    EaseResult r;
    // A zero duration completes at once instead of dividing by zero.
    r.progress = duration > 0.0f ? progress + FrameStep(isRelatedToTimeScale) / duration : 1.0f;
    r.value = platform::EaseEvaluate(easeType, r.progress);
    return r;
}

}  // namespace game
