#pragma once
// The options page's sound-effect mute toggle. It keeps no state of its own: the icon follows the
// player's stored switch every frame, so a change made anywhere else shows at once.
#include "game/ui/UIButton.h"

namespace game {

class SfxButton : public UIButton {
  public:
    platform::Sprite* muted = nullptr;
    platform::Sprite* notMuted = nullptr;
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Released() override;
    void Awake() override;
    void Update() override;
};

}  // namespace game
