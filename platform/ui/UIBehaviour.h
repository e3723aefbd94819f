#pragma once
// The base of the canvas UI's components.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform::ui {

class UIBehaviour : public Component {
  public:
    // Active in the hierarchy and enabled.
    bool IsActive() const { return isActiveAndEnabled(); }
    // Called when a canvas group on this object or above it changes.
    virtual void OnCanvasGroupChanged() {}
};

}  // namespace platform::ui
