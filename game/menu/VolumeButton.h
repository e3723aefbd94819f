#pragma once
// The options page's volume steppers: a - and a + beside each mute switch, a tenth of the range
// a press, with the readout (VolumeReadout) between them. They keep no state of their own.
#include "game/music/SoundVolumes.h"
#include "game/ui/UIButton.h"

namespace game {

class VolumeButton : public UIButton {
  public:
    SoundVolumes::Kind kind = SoundVolumes::Kind::Music;
    int step = SoundVolumes::kStep;  // negative for the -

    void Released() override;
};

}  // namespace game
