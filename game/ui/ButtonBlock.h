#pragma once
// Swallows a press on the title screen, so that it does not count as a tap there.
#include "game/ui/UIButton.h"

namespace game {

class ButtonBlock : public UIButton {
  public:
    void Pressed() override;
};

}  // namespace game
