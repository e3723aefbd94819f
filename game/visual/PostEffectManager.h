#pragma once
// The bloom settings of a theme, put on the main camera's bloom when the theme starts.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class PostEffectManager : public platform::Component {
  public:
    Ref<platform::Bloom> bloom;
    float threshold = 0.5f;
    float intensity = 1.0f;
    float blurSize = 2.0f;
    int iterations = 1;
    int blendMode = 0;  // the bloom's screen blend mode: 0 screen, 1 add

    void Init();
    void SetValueToBloom();
};

}  // namespace game
