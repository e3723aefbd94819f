#pragma once
// A scene opened directly (no boot before it) still needs the shared controllers awake and
// their per-frame work running, as the boot sequence would leave them.
#include "platform/core/Component.h"

namespace content {

class DirectStart : public platform::Component {
  public:
    void Awake() override;
};

}  // namespace content
