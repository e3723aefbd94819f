#pragma once
// The two buttons of the continue offer: the free continue and the speed-up.
#include "game/ui/UIButton.h"

namespace game {

class ContinueButton : public UIButton {
  public:
    // True on the continue button, false on the speed-up button.
    bool isContinue = false;
    Ref<platform::SpriteRenderer> spriteRenderer;
    platform::Sprite* isVipSprite = nullptr;

    void Released() override;
    void OnEnable() override;
};

}  // namespace game
