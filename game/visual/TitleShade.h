#pragma once
// The title's dark shade: fades in to half black with a slight flicker while music plays.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TitleShade : public platform::Component {
  public:
    float alpha = 0.0f;
    float alphaP = 0.5f;
    Ref<platform::SpriteRenderer> ren;

    void Start() override;
    void Update() override;
};

}  // namespace game
