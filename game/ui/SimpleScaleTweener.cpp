/*
 * Restartable scale tween: StopTween settles the object, StartTween replays it from startScale.
 */
#include "game/ui/SimpleScaleTweener.h"

#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace game {

using namespace platform;

void SimpleScaleTweener::StartTween() {
    transform()->SetLocalScale(startScale);
    DOScale(transform(), targetScale, duration).SetEase(ease).SetUpdate(isIgnoreTimeScale);
}

void SimpleScaleTweener::StopTween() {
    // Ends the tween first; a running one would overwrite the scale set below.
    DOComplete(transform(), false);
    transform()->SetLocalScale(targetScale);
}

}  // namespace game
