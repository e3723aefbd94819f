#pragma once
// Eases the two gradient colours of a cover background toward dimmed colours B (bottom) and A
// (top) of the colour cycle. It writes its own material instance: each cover is its own.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class CoverBackgroundAmbientColor : public platform::Component {
  public:
    float multColor = 0.2f;
    Ref<platform::SpriteRenderer> spreiteRenderer;
    int gColor1_ID = 0;
    int gColor2_ID = 0;

    void Awake() override;
    void Update() override;
};

}  // namespace game
