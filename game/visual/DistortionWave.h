#pragma once
// The distortion wave: a ring that spreads from a point of the screen and bends what lies
// behind it.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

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

}  // namespace game
