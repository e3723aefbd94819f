/*
 * Answers point, ray and camera-ray queries against the registered colliders, and steps the world
 * on request. Queries call Sync before testing shapes, so they see the transforms as they stand
 * now and not as the last step left them. Candidates are then filtered by layer and by the trigger
 * setting.
 */
#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace platform {

namespace {

bool InMask(const Collider2D* c, uint32_t mask) {
    const int layer = c->gameObject()->layer;
    // The range is checked first because shifting a 32-bit mask by a negative amount, or by 32 or
    // more, is undefined.
    return layer >= 0 && layer < 32 && (mask >> layer) & 1u;
}

bool Queryable(const Collider2D* c, uint32_t mask) {
    return InMask(c, mask) && (Physics2D::queriesHitTriggers || !c->isTrigger);
}

RaycastHit2D MakeHit(Collider2D* c, Vector2 point, Vector2 normal, float distance, float fraction) {
    RaycastHit2D h;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.transform = c->transform();
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.fraction = fraction;
    return h;
}

// Box2D works best with rays of finite length; farther than this nothing in the game lies.
constexpr float kLongestRay = 1.0e5f;

}  // namespace

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, uint32_t layerMask) {
    PhysicsSystem& sys = PhysicsSystem::Instance();
    std::vector<Collider2D*> out;
    if (!sys.hasWorld()) return out;
    sys.Sync();
    for (Collider2D* c : sys.colliders())
        if (Queryable(c, layerMask) && PhysicsSystem::TestPoint(c, point)) out.push_back(c);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, uint32_t layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance,
                                uint32_t layerMask) {
    PhysicsSystem& sys = PhysicsSystem::Instance();
    const Vector2 dir = direction.normalized();
    // Written as a negation so that a NaN distance is refused too.
    if (!sys.hasWorld() || dir == Vector2() || !(distance >= 0.0f)) return {};
    sys.Sync();
    // A ray starting inside a collider ends there, with the normal facing back along the ray.
    if (queriesStartInColliders)
        for (Collider2D* c : sys.colliders())
            if (Queryable(c, layerMask) && PhysicsSystem::TestPoint(c, origin))
                return MakeHit(c, origin, -dir, 0.0f, 0.0f);

    // The hit's fraction refers to this clipped length: with an infinite distance, 0.002 means 200
    // units.
    const float length = std::min(distance, kLongestRay);
    if (length <= 0.0f) return {};
    const Vector2 end = origin + dir * length;
    RaycastHit2D best;
    // Box2D reports fixtures in no set order; each accepted one shortens the ray, so the last hit
    // stored is the nearest.
    sys.RayCast(origin, end, [&](Collider2D* c, Vector2 point, Vector2 normal, float fraction) {
        if (!Queryable(c, layerMask)) return -1.0f;  // skip, go on
        best = MakeHit(c, point, normal, fraction * length, fraction);
        return fraction;  // clip the ray: only nearer shapes are reported from here
    });
    return best;
}

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask) {
    PhysicsSystem& sys = PhysicsSystem::Instance();
    const Vector3 dir = ray.direction.normalized();
    if (!sys.hasWorld() || std::fabs(dir.z) < 1e-6f) return {};
    sys.Sync();
    RaycastHit2D best;
    float bestT = Mathf::Infinity;
    for (Collider2D* c : sys.colliders()) {
        if (!Queryable(c, layerMask)) continue;
        // From z = -10 with dir.z = 1, a collider at z = 0 is met at t = 10; a negative t lies
        // behind the origin.
        const float t = (c->transform()->position().z - ray.origin.z) / dir.z;
        if (t < 0.0f || t > distance || t >= bestT) continue;
        const Vector3 p = ray.origin + dir * t;
        if (!PhysicsSystem::TestPoint(c, {p.x, p.y})) continue;
        bestT = t;
        best = MakeHit(c, {p.x, p.y}, Vector2(-dir.x, -dir.y), t,
                       std::isinf(distance) ? 0.0f : t / distance);
    }
    return best;
}

void Physics2D::Simulate(float dt) {
    PhysicsSystem::Instance().Step(dt);
}

}  // namespace platform
