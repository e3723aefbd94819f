#pragma once
// The options page's sound-effect mute toggle.
#include "game/menu/MuteButton.h"

namespace game {

class SfxButton : public MuteButton {
  public:
    SfxButton();
};

}  // namespace game
