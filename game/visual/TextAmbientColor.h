#pragma once
// Eases its text's colour toward the colour cycle's colour A, brightened.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TextAmbientColor : public platform::Component {
  public:
    float addColor = 0.2f;
    Ref<platform::TextMesh> textmesh;

    void Awake() override;
    void Update() override;
};

}  // namespace game
