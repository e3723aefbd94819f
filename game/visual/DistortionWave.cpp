#include "game/visual/DistortionWave.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/PlayerBehavior.h"
#include "game/visual/Comfort.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void DistortionWave::Awake() {
    transform()->SetLocalRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
    MeshRenderer* mr = GetComponent<MeshRenderer>();
    meshRenderer = mr;
    if (mr) {
        // Its own copy: the wave's strength must not leak into other distortion objects
        // (the holder's wave and the avatar's share one template material).
        distortion = mr->sharedMaterial()->Clone();
        mr->SetSharedMaterial(distortion);
    }
}

void DistortionWave::Play() {
    if (PlayerBehavior* avatar = PlayerBehavior::instance.get()) {
        transform()->SetParent(avatar->transform(), false);
        transform()->SetLocalPosition({0.0f, 0.0f, -9.0f});
    }
    StartCoroutine(Wave());
}

void DistortionWave::PlayAtPos(Vector3 pos) {
    transform()->SetPosition(pos);
    StartCoroutine(Wave());
}

Routine DistortionWave::Wave() {
    progress = 0.0f;
    float step = 1.0f / duration;
    if (MeshRenderer* mr = meshRenderer.get()) mr->SetEnabled(true);
    static const int intensityId = Shader::PropertyToID("_IntensityAndScrolling");
    while (progress < 1.0f) {
        // Scaled time times the scale again: a slowed game slows the wave twice over, so a
        // stomp's slow motion nearly freezes it.
        progress += step * Time::deltaTime * Time::timeScale;
        float a = std::sin(progress * Mathf::PI * 0.5f);
        transform()->SetLocalScale(Vector3::one() * (a * targetScale));
        if (distortion) {
            float k = (1.0f - a) * Comfort::MotionFactor();
            distortion->SetVector(intensityId,
                                  {intense.x * k, intense.y * k, intense.z * k, intense.w * k});
        }
        co_await NextFrame();
    }
    if (MeshRenderer* mr = meshRenderer.get()) mr->SetEnabled(false);
}

}  // namespace game
