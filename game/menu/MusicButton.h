#pragma once
// The options page's music mute toggle.
#include "game/menu/MuteButton.h"

namespace game {

class MusicButton : public MuteButton {
  public:
    MusicButton();
};

}  // namespace game
