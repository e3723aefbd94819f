#pragma once
// The base of the 2D collider shapes. A collider belongs to the nearest enabled
// Rigidbody2D on its object or a parent; without one it is static, fixed to its transform.
// Disabling the component (or deactivating its object) takes the shape out of the world,
// so bodies pass through it and queries miss it. The shape scales with the transform's
// lossy scale.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Collision2D.h"  // so contact hooks can read what they receive

namespace platform {

class Rigidbody2D;
// The simulation's body and shape, known only inside the physics library.
struct PhysicsBody;
struct PhysicsShape;

class Collider2D : public Component {
  public:
    Vector2 offset;
    // A trigger shape lets bodies pass through it; it is still found by the queries.
    bool isTrigger = false;
    float friction = 0.4f;  // the common engines' default material
    float bounciness = 0.0f;

    // The body this collider is attached to, or none when static.
    Rigidbody2D* attachedRigidbody() const;
    // Whether the world point lies inside this collider's shape as it is now.
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider2D() override;

  protected:
    struct ShapeDescription {
        int kind = 0;  // 0 box, 1 circle
        Vector2 center;
        float angle = 0.0f;   // radians, relative to the body
        Vector2 halfExtents;  // box
        float radius = 0.0f;  // circle
    };
    // Fills the shape in world units given the collider's world scale (absolute values).
    virtual void DescribeShape(Vector2 scale, ShapeDescription& desc) const = 0;

  private:
    friend class PhysicsSystem;
    PhysicsShape* fixture_ = nullptr;
    PhysicsBody* fixtureBody_ = nullptr;  // the body the fixture hangs on
    PhysicsBody* staticBody_ = nullptr;   // own static body when there is no Rigidbody2D
    Rigidbody2D* attached_ = nullptr;
    // The body found above this collider, searched again only after the layout changed.
    Rigidbody2D* bodyAbove_ = nullptr;
    uint64_t bodyAboveVersion_ = ~uint64_t{0};
    ShapeDescription built_;
    bool builtTrigger_ = false;
    float builtFriction_ = 0.0f, builtBounciness_ = 0.0f;
    Vector3 syncedPosition_;
    float syncedAngle_ = 0.0f;
    int order_ = 0;  // registration order, for deterministic query results
};

}  // namespace platform
