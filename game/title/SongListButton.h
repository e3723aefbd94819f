#pragma once
// Opens the song list panel; tinted a little brighter than the colour cycle's colour.
#include "game/ui/UIButton.h"

namespace game {

class SongListButton : public UIButton {
  public:
    // Added to the red and green of the colour cycle's colour.
    float addColor = 0.2f;
    // Its own sprite, taken on creation.
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Pressed() override;

    void Awake() override;
    void Update() override;
};

}  // namespace game
