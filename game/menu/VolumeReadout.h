#pragma once
// The options page's volume readout between a switch's - and +: it follows the stored volume
// every frame, so deleting all data or a change made elsewhere shows at once.
#include <string>

#include "game/PlatformTypes.h"
#include "game/music/SoundVolumes.h"
#include "platform/core/Component.h"

namespace game {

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
