#pragma once
// The title page's EPIC badge entry: shows its badge icon, follows colour B of the colour
// cycle at half opacity, and opens the badge page when released.
#include "game/ui/UIButton.h"

namespace game {

class AdsButton : public UIButton {
  public:
    // The icon shown while the button is enabled.
    platform::Sprite* proSprite = nullptr;
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Released() override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace game
