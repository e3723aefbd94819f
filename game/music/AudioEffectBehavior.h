#pragma once
// One bar of the spectrum visualiser: its height follows one band of the music player's
// spectrum.
#include <array>
#include <string>
#include <vector>
#include "game/PlatformTypes.h"
#include "game/music/SongTable.h"
#include "platform/core/Component.h"

namespace game {

// One bar of the spectrum visualiser.
class AudioEffectBehavior : public platform::Component {
  public:
    int feq = 0;
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Awake() override;
    void Update() override;
};

}  // namespace game
