#pragma once
// The camera shake: a Perlin-noise jolt of the camera that fades over its duration.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class CameraShake : public platform::Component {
  public:
    static inline Ref<CameraShake> script;
    float magnitude = 0.0f;
    float duration = 0.001f;
    platform::Vector3 last;
    float delta = 0.0f;
    platform::Vector2 perlinVectorForX, perlinVectorForY;
    platform::Vector2 seedForX, seedForY;
    float progress = 0.0f;

    void Shake(float m, float d);
    void ResetPos();

    void Awake() override;
    void Update() override;
};

}  // namespace game
