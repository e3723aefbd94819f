#pragma once
// A 2D physics body on a game object. Its settings are plain fields: the physics system
// hands them to the simulation before every step and reads `velocity` and
// `angularVelocity` back after it, so game code may set and read them at any moment.
// The body follows its transform: moving the transform teleports the body, and after each
// step the body writes its pose back to the transform.
// Box2D moves a body at most 2 units per step, so speeds are capped at 2 / step length
// (66 units per second at the game's 0.03 s step); the game's fastest motion, the 50 units
// per second dive, stays below it.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Collision2D.h"  // so contact hooks can read what they receive

namespace platform {

struct PhysicsBody;  // the simulation's body, known only inside the physics library

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class CollisionDetectionMode2D { Discrete, Continuous };
enum class ForceMode2D { Force, Impulse };

namespace RigidbodyConstraints2D {
enum : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezeRotation = 1u << 2,
    FreezePosition = FreezePositionX | FreezePositionY,
    FreezeAll = FreezePosition | FreezeRotation,
};
}

class Rigidbody2D : public Component {
  public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    Vector2 velocity;
    float angularVelocity = 0.0f;  // degrees per second
    float mass = 1.0f;
    float gravityScale = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;  // same as RigidbodyConstraints2D::FreezeRotation
    uint32_t constraints = RigidbodyConstraints2D::None;
    bool simulated = true;  // false: no motion, no contacts, not found by queries
    // Continuous also sweeps this body against other dynamic bodies. Against kinematic and
    // static bodies every dynamic body is swept anyway, so a fast body never tunnels
    // through a thin platform.
    CollisionDetectionMode2D collisionDetectionMode = CollisionDetectionMode2D::Discrete;

    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool k) {
        bodyType = k ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
    }

    // World position and angle (degrees) of the body, which equal the transform's between
    // steps. Setting them teleports the body and its transform.
    Vector2 position() const;
    void SetPosition(Vector2 p);
    float rotation() const;
    void SetRotation(float degrees);

    // Moves the body to `target` during the next physics step, sweeping it through the
    // space between (so it pushes what it meets), and places it exactly there after the
    // step. `velocity` is left as it was.
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody2D() override;

  private:
    friend class PhysicsSystem;
    PhysicsBody* body_ = nullptr;
    Vector3 syncedPosition_;    // the transform's world position as last synchronised
    float syncedAngle_ = 0.0f;  // degrees
    bool hasMoveTarget_ = false;
    Vector2 moveTarget_;
    bool hasRotationTarget_ = false;
    float rotationTarget_ = 0.0f;
    Vector2 pendingForce_;
    Vector2 pendingImpulse_;
    bool massDirty_ = true;
    float appliedMass_ = -1.0f;
};

}  // namespace platform
