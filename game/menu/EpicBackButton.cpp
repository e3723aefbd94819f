/*
 * Plays the badge page's show as one coroutine and leads back to page 0 on release. OnInit starts
 * MiuAni, which runs the fall, the landing and the wave in that order. It moves the objects
 * through PlaceMiu and ScaleDistortion, which do nothing when their object is absent.
 */
#include "game/menu/EpicBackButton.h"

#include <algorithm>

#include "game/menu/TitleUIBackButton.h"
#include "game/music/Sfx.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

void EpicBackButton::OnInit() {
    StartCoroutine(MiuAni());
}

float EpicBackButton::StartAnimation(float progress) {
    return UIButton::StartAnimation(progress);
}

void EpicBackButton::Released() {
    StartCoroutine(TitleUIBackButton::SwitchNextFrame(0));
}

void EpicBackButton::PlaceMiu(Vector3 localPosition) const {
    if (GameObject* go = miu) go->transform()->SetLocalPosition(localPosition);
}

void EpicBackButton::ScaleDistortion(float scale) const {
    if (GameObject* go = distortion) go->transform()->SetLocalScale(Vector3::one() * scale);
}

Routine EpicBackButton::MiuAni() {
    // Shrunk before the fall, or a wave left at full size by an earlier show would be visible
    // until the landing.
    ScaleDistortion(kWaveStartScale);
    const Quaternion startRotation = Quaternion::Euler(kMiuStartEuler);
    const Quaternion endRotation = Quaternion::Euler(kMiuEndEuler);

    // The fall.
    float progress = 0.0f;
    float duration = kFallTime;
    while (progress < 1.0f) {
        progress += Time::deltaTime / duration;
        // The fall starts slowly and speeds up: at half time e is 0.5^4 = 0.0625, so the height is
        // 5.5 - 6 * 0.0625 = 5.125. The clamp covers the last step, where progress can pass 1.
        const float e = Mathf::Clamp01(EaseEvaluate(Ease::InQuart, progress));
        PlaceMiu(kMiuStart + (kMiuEnd - kMiuStart) * e);
        if (GameObject* go = miu)
            go->transform()->SetLocalRotation(Quaternion::Slerp(startRotation, endRotation, e));
        co_await NextFrame();
    }

    // The landing.
    PlaceMiu(kMiuEnd);
    if (GameObject* go = miu) go->transform()->SetLocalRotation(endRotation);
    if (ParticleSystem* ps = stompPar) ps->Play();
    if (Sfx* sfx = Sfx::player) {
        if (boom) sfx->PlaySFX(boom);
        if (awesome) sfx->PlayVoice(awesome);
    }

    // The wave, and the shake that fades out early in it.
    progress = 0.0f;
    duration = kWaveTime;
    const float shakeTime = kShakeTime;
    while (progress < 1.0f) {
        progress += Time::deltaTime / duration;
        const float w = Mathf::Clamp01(EaseEvaluate(Ease::OutCubic, progress));
        ScaleDistortion(kWaveStartScale + (kWaveEndScale - kWaveStartScale) * w);
        // Each frame's shake starts again from the resting place, so the random shifts never add
        // up. Their reach shrinks evenly: 0.25 s after the landing it is 0.2 * (1 - 0.5) = 0.1.
        Vector3 p = kMiuEnd;
        const float elapsed = progress * duration;
        if (elapsed < shakeTime)
            p = p + Random::insideUnitSphere() *
                        (kShakeMagnitude * (1.0f - std::min(elapsed / shakeTime, 1.0f)));
        PlaceMiu(p);
        co_await NextFrame();
    }
    PlaceMiu(kMiuEnd);
}

}  // namespace game
