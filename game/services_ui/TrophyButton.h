#pragma once
// The title's achievements button: opens the game services' achievements (signing the player
// in first when needed). Its sprite follows the colour cycle at half opacity.
#include "game/ui/UIButton.h"

namespace game {

class TrophyButton : public UIButton {
  public:
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Released() override;
    void Awake() override;
    void Update() override;
};

}  // namespace game
