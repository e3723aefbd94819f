#pragma once
// The title camera's controller, as far as the title's song switcher and score presentation
// read it. The title screen controller fills in the rest (its sequence, taps, back key); until
// then this is its contract: `instance` is set on creation, `isInputable` turns true once the
// title's arrival sequence has finished (unlock animations included), and `alphaFilter` is the
// full-screen tint the song switcher eases towards the current theme's colour.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TitleCam : public platform::Component {
  public:
    static inline Ref<TitleCam> instance;

    // False while the title's arrival sequence runs, so a cover dot cannot change the song
    // under an unlock animation.
    bool isInputable = false;
    Ref<platform::SpriteRenderer> alphaFilter;
};

}  // namespace game
