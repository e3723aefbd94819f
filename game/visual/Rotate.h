#pragma once
// Spins the object about its own z axis at `v` degrees per second, in game time or real time.
#include "platform/core/Component.h"

namespace game {

class Rotate : public platform::Component {
  public:
    float v = 0.0f;
    bool ignoreTimeScale = false;

    void Update() override;
};

}  // namespace game
