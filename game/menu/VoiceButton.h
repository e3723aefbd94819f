#pragma once
// The options page's voice mute toggle.
#include "game/menu/MuteButton.h"

namespace game {

class VoiceButton : public MuteButton {
  public:
    VoiceButton();
};

}  // namespace game
