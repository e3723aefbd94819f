#pragma once
// Closes the "My music" list.
#include "game/ui/UIButton.h"

namespace game {

class MyMusicCloseButton : public UIButton {
  public:
    void Released() override;
};

}  // namespace game
