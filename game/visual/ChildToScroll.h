#pragma once
// Keeps a decoration attached to the run's scrolling content once a run exists.
#include "platform/core/Component.h"

namespace game {

class ChildToScroll : public platform::Component {
  public:
    void Update() override;
};

}  // namespace game
