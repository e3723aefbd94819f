#pragma once
// An axis-aligned box in the object's local space (it turns and scales with the object).
#include "platform/physics/Collider2D.h"

namespace platform {

class BoxCollider2D : public Collider2D {
  public:
    Vector2 size{1.0f, 1.0f};

  protected:
    void DescribeShape(Vector2 scale, ShapeDescription& desc) const override {
        desc.kind = 0;
        desc.halfExtents = {std::fabs(size.x) * scale.x * 0.5f, std::fabs(size.y) * scale.y * 0.5f};
    }
};

}  // namespace platform
