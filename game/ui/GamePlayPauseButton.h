#pragma once
// The pause button of the play page.
#include "game/ui/UIButton.h"

namespace game {

class GamePlayPauseButton : public UIButton {
  public:
    // Shown at once, with no pop-in.
    float StartAnimation(float progress) override { return 1.0f; }
    void Released() override;
};

}  // namespace game
