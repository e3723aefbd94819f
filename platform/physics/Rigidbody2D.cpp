/*
 * Reads and sets the body's pose through its transform, and stores moves and forces as requests
 * that wait for the physics system. Enabling registers the body with that system; disabling or
 * destroying it takes the body out.
 */
#include "platform/physics/Rigidbody2D.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsSystem.h"

namespace platform {

Vector2 Rigidbody2D::position() const {
    return transform()->position();
}

void Rigidbody2D::SetPosition(Vector2 p) {
    Transform* t = transform();
    t->SetPosition({p.x, p.y, t->position().z});
}

float Rigidbody2D::rotation() const {
    Vector3 r = transform()->rotation() * Vector3::right();
    return std::atan2(r.y, r.x) * Mathf::Rad2Deg;
}

void Rigidbody2D::SetRotation(float degrees) {
    Transform* t = transform();
    // Turns by the difference about the world z axis, so a tilt about other axes survives: going
    // from 30 to 90 degrees applies a turn of 60.
    t->SetRotation(Quaternion::Euler(0.0f, 0.0f, degrees - rotation()) * t->rotation());
}

void Rigidbody2D::MovePosition(Vector2 target) {
    hasMoveTarget_ = true;
    moveTarget_ = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    hasRotationTarget_ = true;
    rotationTarget_ = degrees;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (mode == ForceMode2D::Impulse)
        pendingImpulse_ += force;
    else
        pendingForce_ += force;
}

void Rigidbody2D::OnEnable() {
    PhysicsSystem::Instance().Add(this);
}
void Rigidbody2D::OnDisable() {
    PhysicsSystem::Instance().Remove(this);
    // Otherwise a target set before disabling would still be waiting at the next enable.
    hasMoveTarget_ = hasRotationTarget_ = false;
}
Rigidbody2D::~Rigidbody2D() {
    PhysicsSystem::Instance().Remove(this);
}

}  // namespace platform
