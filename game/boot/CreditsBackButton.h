#pragma once
// The credits scene's back button: starts the return to the title.
#include "game/ui/UIButton.h"

namespace game {

class CreditsBackButton : public UIButton {
  public:
    Clip pressSFX;

    void Released() override;
};

}  // namespace game
