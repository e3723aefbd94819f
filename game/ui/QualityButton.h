#pragma once
// The options screen's quality switch: shows the stored level and cycles it when released.
#include "game/ui/UIButton.h"

namespace game {

class QualityButton : public UIButton {
  public:
    platform::Sprite* QHigh = nullptr;
    platform::Sprite* QMedium = nullptr;
    platform::Sprite* Qlow = nullptr;
    Ref<platform::SpriteRenderer> spriteRenderer;

    // Shows the sprite of the current level; an unknown stored level leaves it as it is.
    void RefreshView();
    void Released() override;
    void Awake() override;
};

}  // namespace game
