#pragma once
// One of the two music modes (repeat the song, or play through the list). Touching it selects
// its mode; each frame the selected mode's button settles bright and opaque, the other dim and
// half transparent, both following colour A of the colour cycle.
#include "game/ui/UIButton.h"

namespace game {

class LoopButton : public UIButton {
  public:
    // The music player's loop mode this button selects.
    bool isLoop = true;
    // Brightening added to the red and green of the colour-cycle tint.
    float addColor = 0.2f;
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Pressed() override;
    void Awake() override;
    void Update() override;
};

}  // namespace game
