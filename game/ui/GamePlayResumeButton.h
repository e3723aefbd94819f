#pragma once
// The resume button of the pause page: the same as touching the overlay, for a player who
// looks for a button.
#include "game/ui/UIButton.h"

namespace game {

class GamePlayResumeButton : public UIButton {
  public:
    void Released() override;
};

}  // namespace game
