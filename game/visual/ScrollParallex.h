#pragma once
// A background layer that follows the scroll root at a fraction of its travel, optionally
// wrapping every 16 units so that a short strip repeats forever.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class ScrollParallex : public platform::Component {
  public:
    float parallex = 1.0f;
    bool isWraped = false;
    platform::Vector3 startPos;
    Ref<platform::GameObject> scroll;  // the object tagged "Scroll"

    void Start() override;
    void Update() override;
};

}  // namespace game
