#pragma once
// World settings and queries of the 2D physics. The simulation steps in the engine's fixed
// step (Time::fixedDeltaTime, which game code may change every frame); contact callbacks
// (OnCollisionEnter2D/Stay2D/Exit2D) are delivered after each step, outside the solver, so
// they may freely move, disable, create or destroy objects. Enter comes on the first step
// of a contact, Stay on every later step while it lasts, Exit on the first step without it
// (a disabled collider or a deactivated object ends its contacts). Callbacks reach every
// component of both objects (and of a parent carrying the Rigidbody2D) that overrides them,
// disabled components included, as in the common component engines. Trigger shapes
// (isTrigger) are passed through and found by queries, but send no callbacks.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collision2D.h"  // so contact hooks can read what they receive

namespace platform {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Transform* transform = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
  public:
    static constexpr Vector2 kDefaultGravity{0.0f, -9.81f};
    static inline Vector2 gravity = kDefaultGravity;  // back to the default at shutdown
    static inline int velocityIterations = 8;
    static inline int positionIterations = 3;
    // A ray or point query that starts inside a collider reports it (at distance 0).
    static inline bool queriesStartInColliders = true;
    static inline bool queriesHitTriggers = true;

    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr uint32_t IgnoreRaycastLayer = 1u << 2;
    static constexpr uint32_t DefaultRaycastLayers = AllLayers & ~IgnoreRaycastLayer;

    // Registers the physics system with the engine (done by the first body or collider).
    static void EnsureStarted();

    // The collider containing `point` among those whose object's layer is in `layerMask`
    // (the first registered when several overlap), or none.
    static Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask = DefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point,
                                                    uint32_t layerMask = DefaultRaycastLayers);
    // The nearest collider along the ray from `origin` in `direction` (any length), up to
    // `distance` (infinity allowed).
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Mathf::Infinity,
                                uint32_t layerMask = DefaultRaycastLayers);
    // A 3D ray (for example from a camera through a screen point) against the 2D colliders,
    // each taken in the plane z = its transform's z; the nearest along the ray wins.
    static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = Mathf::Infinity,
                                           uint32_t layerMask = DefaultRaycastLayers);

    // Steps the world by `dt` seconds now, as the engine's fixed step does.
    static void Simulate(float dt);
};

}  // namespace platform
