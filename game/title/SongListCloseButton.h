#pragma once
// The song list panel's own close control.
#include "game/ui/UIButton.h"

namespace game {

class SongListCloseButton : public UIButton {
  public:
    void Released() override;
};

}  // namespace game
