#pragma once
// Marks its object to survive scene changes on its first frame.
#include "platform/core/Component.h"

namespace game {

class Internal : public platform::Component {
  public:
    void Start() override;
};

}  // namespace game
