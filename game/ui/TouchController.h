#pragma once
// The title screen's pointer detector. The UI layer only needs to tell it that a press or
// release belonged to a button, so that the title does not take it as a tap; the title
// screen's own behaviour (particles, drag, tap detection) is added with the title screen.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TouchController : public platform::Component {
  public:
    // The live instance of the title scene, if any.
    static inline Ref<TouchController> script;

    Ref<platform::ParticleSystem> tapInPar, tapOutPar;
    bool isTouching = false;
    platform::Vector2 startPos, currentPos, lastDelta;
    // Cleared at each press; set when a UI button takes the release (or a button block the
    // press), so that the release is not a title tap.
    bool isTouchingAnyWhere = false;
    platform::Vector3 projectPoint;
};

}  // namespace game
