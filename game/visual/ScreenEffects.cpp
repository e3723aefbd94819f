#include "game/visual/ScreenEffects.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/PlayerBehavior.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/Comfort.h"
#include "game/visual/ColorMath.h"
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

// --- CameraShake ---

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
    if (Camera* cam = GetComponent<Camera>()) cam->drawOffset = last * (Comfort::MotionFactor() - 1.0f);
}

// --- DistortionWave ---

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

// --- Flash ---

void Flash::Start() {
    progress = 0.0f;
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void Flash::Update() {
    // Real time: the blink keeps its pace through slow motion.
    progress += visual::RealDeltaTime() * rate;
    if (isRotate) transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, 3.0f * progress));
    SpriteRenderer* sr = spriteRenderer.get();
    if (!sr) return;
    Color c = sr->color;
    if (ColorChanger* colors = ColorChanger::instance()) c = colors->colorA;
    c.a = Comfort::ReducedFlashing() ? Comfort::kFlashSteadyAlpha : std::fmod(progress, 1.0f) > 0.5f ? 1.0f : 0.5f;
    sr->color = c;
}

// --- InvertController ---

void InvertController::Update() {
    if (!InvertMaterial) return;
    float r = InvertRate;
    float x = r * r * r * r * r;
    // Reduced flashing: a faint inversion that comes and goes slowly, never the full swing
    // from a dark screen to a bright one.
    if (Comfort::ReducedFlashing())
        x = Comfort::Slew(shown, std::min(x, Comfort::kInvertMax), Comfort::kInvertChangePerSecond * visual::RealDeltaTime());
    shown = x;
    static const int colorId = Shader::PropertyToID("_Color");
    InvertMaterial->SetColor(colorId, {x, x, x, x});
}

}  // namespace game
