#pragma once
// Shifts a decoration sideways by a fortieth of its target's x (the avatar's by default), a
// hint of depth as the avatar swings between the walls.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class FakeParallax : public platform::Component {
  public:
    Ref<platform::GameObject> target;

    void Update() override;
};

}  // namespace game
