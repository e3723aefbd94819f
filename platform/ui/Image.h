#pragma once
// Image: a graphic that shows a sprite (or a plain colour) over its rectangle. Its quad's
// texture coordinates run 0..1 over the sprite; the canvas renderer maps them into the
// sprite's part of its atlas.
#include "platform/ui/Graphic.h"

namespace platform {
class Sprite;
}

namespace platform::ui {

class Image : public Graphic {
  public:
    Sprite* sprite() const { return sprite_; }
    void SetSprite(Sprite* s) {
        if (s == sprite_) return;
        sprite_ = s;
        SetAllDirty();
    }

  private:
    Sprite* sprite_ = nullptr;
};

}  // namespace platform::ui
