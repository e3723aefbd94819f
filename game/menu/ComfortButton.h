#pragma once
// A comfort switch on the options page: reduced flashing or reduced motion. Touching it turns
// its setting on or off (stored at once); like the music's mode buttons it shows bright and
// opaque while on, dim and half transparent while off, tinted by the colour cycle.
#include "game/ui/UIButton.h"

namespace game {

class ComfortButton : public UIButton {
  public:
    enum class Setting { ReducedFlashing, ReducedMotion };
    Setting setting = Setting::ReducedFlashing;
    // Brightening added to the red and green of the colour-cycle tint.
    float addColor = 0.2f;
    Ref<platform::SpriteRenderer> spriteRenderer;

    bool IsOn() const;

    void Released() override;
    void Awake() override;
    void Update() override;
};

}  // namespace game
