#pragma once
// A circle in the object's local space; it scales with the larger of the x and y scales.
#include <algorithm>

#include "platform/physics/Collider2D.h"

namespace platform {

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;

  protected:
    void DescribeShape(Vector2 scale, ShapeDescription& desc) const override {
        desc.kind = 1;
        desc.radius = std::fabs(radius) * std::max(scale.x, scale.y);
    }
};

}  // namespace platform
