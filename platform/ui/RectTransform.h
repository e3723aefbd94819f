#pragma once
// The rectangle of a UI element in its object's local space: a size and a pivot (a fraction of
// the size, from the bottom left) that sits at the object's position.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::ui {

class RectTransform : public Component {
  public:
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 pivot{0.5f, 0.5f};

    Rect rect() const {
        return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
    }
};

}  // namespace platform::ui
