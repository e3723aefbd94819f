#pragma once
// The title's credits button: on release the title leaves for the credits scene.
#include <functional>

#include "game/ui/UIButton.h"

namespace game {

class CreditsButton : public UIButton {
  public:
    // Asks the title screen to leave for the credits (it sets `isGotoCredits` and `isStart`
    // of `TitleCam::instance`). The title controller installs it; until then a release only
    // plays the button's own animation and sounds.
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
