#pragma once
// A one-shot pop: widens from 0.1 to 5 while it flattens from 5 to nearly nothing, in real
// time so that slow motion does not hold it on screen, then removes its object.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class TweenOut : public platform::Component {
  public:
    float xScale = 0.1f;
    float yScale = 5.0f;
    float absTimeDelta = 0.0f;  // real seconds of the latest frame, at least 0.01

    void Awake() override;
    void LateUpdate() override;

  private:
    platform::Routine Width();
    platform::Routine Height();
};

}  // namespace game
