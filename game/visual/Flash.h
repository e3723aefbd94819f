#pragma once
// A sprite that flashes by its alpha, and may turn as it does.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Flash : public platform::Component {
  public:
    float rate = 3.0f;
    float progress = 0.0f;
    Ref<platform::SpriteRenderer> spriteRenderer;
    bool isRotate = false;

    void Start() override;
    void Update() override;
};

}  // namespace game
