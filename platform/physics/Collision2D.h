#pragma once
// What a contact callback receives. Seen from the receiving component's side: `gameObject`,
// `collider`, `rigidbody` and `transform` are the *other* party, `otherCollider` and
// `otherRigidbody` the receiver's own, as the common component engines report it.
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;
class Transform;
class Collider2D;
class Rigidbody2D;

struct ContactPoint2D {
    Vector2 point;            // world space
    Vector2 normal;           // unit; points from the other collider towards the receiver
    float separation = 0.0f;  // negative while overlapping
};

struct Collision2D {
    GameObject* gameObject = nullptr;
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // none when the other collider is static
    Transform* transform = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    // The other body's velocity minus the receiver's, taken when the contact began (before
    // the solver answered it) for an enter, and after the step for a stay or an exit.
    Vector2 relativeVelocity;
    std::vector<ContactPoint2D> contacts;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    ContactPoint2D GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

}  // namespace platform
