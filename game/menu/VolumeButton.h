#pragma once
// The options page's volume steppers: a - and a + beside each mute switch, a tenth of the range
// a press, and the readout between them. They keep no state of their own: the readout follows
// the stored volume every frame, so deleting all data or a change made elsewhere shows at once.
#include "game/music/SoundVolumes.h"
#include "game/ui/UIButton.h"

namespace game {

class VolumeButton : public UIButton {
  public:
    SoundVolumes::Kind kind = SoundVolumes::Kind::Music;
    int step = SoundVolumes::kStep;  // negative for the -

    void Released() override;
};

class VolumeReadout : public platform::Component {
  public:
    SoundVolumes::Kind kind = SoundVolumes::Kind::Music;
    Ref<platform::TextMesh> text;

    // "100 %" in the page's language.
    static std::string Format(int percent);
    void Update() override;

  private:
    int shown_ = -1;
};

}  // namespace game
