#pragma once
// Blinks a 3D text: dimmed for half a cycle, flickering colours for the other half. The dim
// half keeps the last colour at `dimAlpha`: a word that vanished fully 3.3 times a second
// could be read only half the time, and this one says what the page offers.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TextFlash : public platform::Component {
  public:
    float duration = 0.3f;
    float progress = 0.0f;
    float dimAlpha = 0.35f;
    platform::Color lit{1, 1, 1, 1};
    Ref<platform::TextMesh> text;

    void Start() override;
    void Update() override;
};

}  // namespace game
