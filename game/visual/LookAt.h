#pragma once
// Turns the object to face a fixed world point, world up kept up.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

class LookAt : public platform::Component {
  public:
    platform::Vector3 target;

    void Update() override;
};

}  // namespace game
