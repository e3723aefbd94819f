#pragma once
// The quit button of the pause page: ends the run.
#include "game/ui/UIButton.h"

namespace game {

class GamePlayBackButton : public UIButton {
  public:
    float StartAnimation(float progress) override;
    void Released() override;
};

}  // namespace game
