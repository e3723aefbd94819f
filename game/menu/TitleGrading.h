#pragma once
// The badge shown on the EPIC page. It appears at full size once its delay has passed, with
// no pop-in; touching it still pops it like any button.
#include "game/ui/UIButton.h"

namespace game {

class TitleGrading : public UIButton {
  public:
    float StartAnimation(float progress) override;
};

}  // namespace game
