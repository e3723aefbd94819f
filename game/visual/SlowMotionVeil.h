#pragma once
// A dark veil over the playfield's backdrop while a stomp holds time slowed: the platforms and
// the avatar stay bright over it, so a frame of a stomp reads at a glance as different from
// a frame of normal play. It fades on real time (the slowed game time would hold it still).
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace platform {
class SpriteRenderer;
}

namespace game {

class SlowMotionVeil : public platform::Component {
  public:
    Ref<platform::SpriteRenderer> veil;
    float shownAlpha = 0.55f;
    // Rate of the approach per 1/60 s of real time.
    float rate = 0.8f;

    // Whether the avatar is in its slowed stomp.
    static bool Slowed();
    void Update() override;
};

}  // namespace game
