#pragma once
// The title page's options entry: a gear that turns steadily and follows colour A of the
// colour cycle at half opacity; releasing it opens the options page.
#include "game/ui/UIButton.h"

namespace game {

class TitleOption : public UIButton {
  public:
    // Degrees per second of game time about the button's own z axis.
    static constexpr float kTurnSpeed = -60.0f;

    Ref<platform::SpriteRenderer> spriteRenderer;

    void Released() override;
    void Awake() override;
    void Update() override;
};

}  // namespace game
