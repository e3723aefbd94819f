#include "game/ui/UIButton.h"

#include <algorithm>

#include "game/general/AssetHolder.h"
#include "game/music/Sfx.h"
#include "game/ui/TouchController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace game {

using namespace platform;

float UIButton::CorrectedX(float x0, float ratio) {
    const float r = std::min(ratio, kMaxScreenRatio);
    // A button at the centre counts as a left-hand one.
    const float a = x0 > 0.0f ? 2.5f : -2.5f;
    return r * a - (a - x0);
}

void UIButton::Init() {
    if (!placementChecked_) {
        placementChecked_ = true;
        // Untouched defaults mean the template authored no placement: take the one it gave
        // the object, instead of moving the button to its page's origin at full scale.
        if (initScale == Vector3::one() && initPosition == Vector3::zero()) GetInitInfo();
    }
    StopAllCoroutines();
    StartCoroutine(ButtonState());
    // The START animation now runs unrecorded: a later state change does not stop it, it ends
    // by itself once the state has moved on.
    animationCoroutine = {};
    if (isIgnoreScreen) {
        _initPosition = initPosition;
    } else {
        _initPosition = {CorrectedX(initPosition.x, AssetHolder::screenRatioAdjust()),
                         initPosition.y, initPosition.z};
    }
    transform()->SetLocalPosition(_initPosition);
    OnInit();
}

void UIButton::GetInitInfo() {
    initScale = transform()->localScale();
    initPosition = transform()->localPosition();
}

Routine UIButton::ButtonState() {
    SetAnimationState(AnimationState::START);
    co_await StartCoroutine(CheckIsPressible());
    SetAnimationState(AnimationState::END);
}

Routine UIButton::CheckIsPressible() {
    while (isPressible) {
        if (!isIgnoreScreen) {
            // A window resized to another shape: the button moves to its place for that shape,
            // keeping whatever offset its animation gives it.
            const float x = CorrectedX(initPosition.x, AssetHolder::screenRatioAdjust());
            if (x != _initPosition.x) {
                Vector3 p = transform()->localPosition();
                p.x += x - _initPosition.x;
                _initPosition.x = x;
                transform()->SetLocalPosition(p);
            }
        }
        if (isAutoCorrectPosition) transform()->SetLocalPosition(_initPosition);
        co_await NextFrame();
    }
}

void UIButton::SetAnimationState(AnimationState state) {
    currentAnimationState = state;
    if (animationCoroutine) StopCoroutine(animationCoroutine);
    const bool delayed = state == AnimationState::START || state == AnimationState::END;
    animationCoroutine = StartCoroutine(EasingFunction(state, delayed ? delay : 0.0f));
}

float UIButton::EasingNavigator(float progress) {
    switch (currentAnimationState) {
        case AnimationState::START:
            return StartAnimation(progress);
        case AnimationState::RELEASED:
            return ReleasedAnimation(progress);
        case AnimationState::NONE:
            return 0.0f;
        default:
            return 1.0f;
    }
}

Routine UIButton::EasingFunction(AnimationState state, float wait) {
    transform()->SetLocalScale(Vector3::zero());
    if (wait > 0.0f) co_await Delay(wait, state, false);
    float progress = 0.0f;
    if (EasingNavigator(0.0f) < 1.0f) {
        progress = EasingNavigator(progress);
        co_await NextFrame();
        while (progress < 1.0f && state == currentAnimationState) {
            progress = EasingNavigator(progress);
            co_await NextFrame();
        }
    }
    transform()->SetLocalScale(initScale);
    transform()->SetLocalPosition(_initPosition);
}

Routine UIButton::Delay(float wait, AnimationState state, bool isRelatedToTimeScale) {
    float remaining = wait;
    while (remaining > 0.0f && state == currentAnimationState) {
        remaining -= EaseInfo::FrameStep(isRelatedToTimeScale);
        co_await NextFrame();
    }
}

float UIButton::StartAnimation(float progress) {
    EaseResult r = EaseInfo(1.0f, platform::Ease::OutElastic, 1.7f).GenerateValue(progress, false);
    transform()->SetLocalScale(initScale * r.value);
    return r.progress;
}

float UIButton::ReleasedAnimation(float progress) {
    EaseResult r = EaseInfo(1.0f, platform::Ease::OutElastic, 1.7f).GenerateValue(progress, false);
    transform()->SetLocalScale(initScale * r.value);
    return r.progress;
}

void UIButton::OnPressed() {
    SetAnimationState(AnimationState::PRESSED);
    PlayAudio(pressedSfx);
    Pressed();
}

void UIButton::SetReleased() {
    if (TouchController* touch = TouchController::script) touch->isTouchingAnyWhere = true;
    OnReleased();
}

void UIButton::OnReleased() {
    SetAnimationState(AnimationState::RELEASED);
    PlayAudio(releasedSfx);
    Released();
}

void UIButton::PlayAudio(const std::vector<Clip>& clips) {
    if (clips.empty()) return;
    Sfx* sfx = Sfx::player;
    if (!sfx) return;
    const int n = static_cast<int>(clips.size());
    // Range with an exclusive end gives min for an empty range: one clip plays that clip.
    sfx->PlaySFX(clips[static_cast<size_t>(Random::Range(0, n - 1))]);
}

}  // namespace game
