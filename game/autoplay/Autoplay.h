#pragma once
// --autoplay: a built-in player. It watches the run like a player watching the screen and acts
// only through the normal input path (Space presses and releases, taps on buttons), queued for
// the next frame as a device would deliver them. The runner attaches it as an engine system;
// how it plays stays beside the game it plays.
#include <memory>

#include "platform/core/Engine.h"

namespace game {

class Autoplay : public platform::EngineSystem {
  public:
    static std::unique_ptr<Autoplay> Create();

    // Set by the screen tour: the player lets go and stops acting (its last tap still lifts).
    bool suspended = false;
};

}  // namespace game
