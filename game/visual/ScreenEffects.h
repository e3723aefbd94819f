/*
 * Components that change the picture frame by frame from a little state of their own. The shake
 * and the wave run a progress to its end and stop, while the flash and the inversion go on with
 * each Update.
 */
#pragma once
// Camera shake, the distortion wave, the flash and the colour inversion.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class CameraShake : public platform::Component {
  public:
    static inline Ref<CameraShake> script;
    float magnitude = 0.0f;
    float duration = 0.001f;
    // The offset now added to the camera's position; ResetPos subtracts exactly this, or the
    // camera would drift.
    platform::Vector3 last;
    // Progress lost per second, 1 / (1.5 * d): a Shake with d = 0.4 lasts 0.6 s of game time.
    float delta = 0.0f;
    platform::Vector2 perlinVectorForX, perlinVectorForY;
    platform::Vector2 seedForX, seedForY;
    float progress = 0.0f;

    void Shake(float m, float d);
    void ResetPos();

    void Awake() override;
    void Update() override;
};

class DistortionWave : public platform::Component {
  public:
    MaterialRef distortion;
    Ref<platform::MeshRenderer> meshRenderer;
    float progress = 0.0f;
    float targetScale = 7.5f;
    float duration = 1.5f;
    platform::Vector4 intense{0, 0.3f, 0, 0};

    void Play();
    void PlayAtPos(platform::Vector3 pos);
    platform::Routine Wave();

    void Awake() override;
};

class Flash : public platform::Component {
  public:
    float rate = 3.0f;
    float progress = 0.0f;
    Ref<platform::SpriteRenderer> spriteRenderer;
    bool isRotate = false;

    void Start() override;
    void Update() override;
};

class InvertController : public platform::Component {
  public:
    // Drawn as its fifth power, so low values barely show: 0.5 gives about 0.03.
    float InvertRate = 0.0f;
    MaterialRef InvertMaterial;
    float shown = 0.0f;  // the strength drawn in the latest frame

    void Update() override;
};

}  // namespace game
