#pragma once
// The title's credits button: on release it sets the title controller's leaving flags
// (`isGotoCredits` and `isStart`), and the title leaves for the credits scene.
#include "game/ui/UIButton.h"

namespace game {

class CreditsButton : public UIButton {
  public:
    void Released() override;
};

}  // namespace game
