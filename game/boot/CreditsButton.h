#pragma once
// The title's credits button: on release the title leaves for the credits scene.
#include <functional>

#include "game/ui/UIButton.h"

namespace game {

class CreditsButton : public UIButton {
  public:
    // A release sets `isGotoCredits` and `isStart` of `TitleCam::instance` once the title
    // controller declares them; until then it calls this, which the title may install.
    static inline std::function<void()> gotoCredits;

    void Released() override;
};

// The credits scene's back button: starts the return to the title.
class CreditsBackButton : public UIButton {
  public:
    Clip pressSFX;

    void Released() override;
};

}  // namespace game
