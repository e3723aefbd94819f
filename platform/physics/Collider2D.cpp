/*
 * Ties a collider's enabled state to its registration with the physics system, and answers which
 * body carries it.
 */
#include "platform/physics/Collider2D.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace platform {

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Without a fixture or static body attached_ tells nothing, so the parents are searched
    // instead.
    if (fixture_ || staticBody_) return attached_;
    return GetComponentInParent<Rigidbody2D>();
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    PhysicsSystem::Instance().Sync();
    return PhysicsSystem::TestPoint(this, point);
}

void Collider2D::OnEnable() {
    PhysicsSystem::Instance().Add(this);
}
void Collider2D::OnDisable() {
    PhysicsSystem::Instance().Remove(this);
}
Collider2D::~Collider2D() {
    PhysicsSystem::Instance().Remove(this);
}

}  // namespace platform
