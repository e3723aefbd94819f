#pragma once
// Eases its sprite's colour toward one of the colour cycle's colours, brightened and scaled.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class SpriteAmbientColor : public platform::Component {
  public:
    enum class ColorSource { colorA = 0, colorB = 1, colorC = 2 };

    float addColor = 0.2f;
    float multColor = 1.0f;
    ColorSource colorSource = ColorSource::colorA;
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Awake() override;
    void Update() override;
};

}  // namespace game
