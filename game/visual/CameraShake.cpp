#include "game/visual/CameraShake.h"

#include <algorithm>
#include <cmath>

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

namespace {

Vector2 RandomDirection() {
    Vector2 p = Random::insideUnitCircle();
    float len = p.magnitude();
    return len > 0.00001f ? p / len : Vector2::zero();
}

}  // namespace

void CameraShake::Awake() {
    script = this;
}

void CameraShake::ResetPos() {
    transform()->SetPosition(transform()->position() - last);
    last = Vector3::zero();
    if (Camera* cam = GetComponent<Camera>()) cam->drawOffset = Vector3::zero();
}

void CameraShake::Shake(float m, float d) {
    ResetPos();
    seedForX = {Random::Range(0.0f, 10.0f), Random::Range(0.0f, 10.0f)};
    seedForY = {Random::Range(0.0f, 10.0f), Random::Range(0.0f, 10.0f)};
    perlinVectorForX = RandomDirection();
    perlinVectorForY = RandomDirection();
    progress = 1.0f;
    magnitude = 1.5f * m;
    duration = std::max(d, 0.001f);
    delta = 1.0f / std::max(1.5f * d, 0.001f);
}

void CameraShake::Update() {
    // Only the previous frame's offset is taken back, so whatever else moved the camera in
    // between keeps its effect.
    ResetPos();
    if (!(progress > 0.0f)) return;
    float dt = Time::deltaTime;
    progress -= dt * delta;
    float a = progress * progress;
    // The noise sample points race at first and slow as the shake fades.
    seedForX += perlinVectorForX * (dt * 40.0f * a);
    seedForY += perlinVectorForY * (dt * 40.0f * a);
    float nx = Mathf::PerlinNoise(std::fmod(seedForX.x, 10.0f), std::fmod(seedForX.y, 10.0f));
    float ny = Mathf::PerlinNoise(std::fmod(seedForY.x, 10.0f), std::fmod(seedForY.y, 10.0f));
    last = {magnitude * 2.0f * (nx - 0.5f) * a, magnitude * 2.0f * (ny - 0.5f) * a, 0.0f};
    transform()->SetPosition(transform()->position() + last);
    // Reduced motion calms only the picture: the camera itself moves as it always does (play
    // reads its position), and the drawn view takes back the rest of the jolt.
    if (Camera* cam = GetComponent<Camera>())
        cam->drawOffset = last * (Comfort::MotionFactor() - 1.0f);
}

}  // namespace game
