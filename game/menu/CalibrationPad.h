#pragma once
// The page's big tap area: the whole middle of the screen answers the press at once (no
// waiting for the release, which would add the finger's hold to every tap).
#include "game/ui/UIButton.h"

namespace game {

class CalibrationPad : public UIButton {
  public:
    void Pressed() override;
};

}  // namespace game
