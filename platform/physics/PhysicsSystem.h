#pragma once
// The engine service behind Rigidbody2D, Collider2D and Physics2D: owns the Box2D world,
// keeps bodies and transforms in step, runs the world in the engine's fixed step and turns
// Box2D's contacts into the components' collision callbacks. Internal to the physics
// library; game code uses the components and Physics2D.
#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collision2D.h"

namespace platform {

class Collider2D;
class Rigidbody2D;

class PhysicsSystem : public EngineSystem, private b2ContactListener {
public:
    // The one instance, registered with the engine on first use.
    static PhysicsSystem& Instance();

    void Add(Rigidbody2D* rb);
    void Remove(Rigidbody2D* rb);
    void Add(Collider2D* c);
    void Remove(Collider2D* c);

    // Brings bodies and shapes up to date with transforms and settings; queries call it
    // so they see objects moved since the last step.
    void Sync();
    void Step(float dt);

    b2World* world() const { return world_.get(); }
    const std::vector<Collider2D*>& colliders() const { return colliders_; }
    // The live collider stored in a fixture's user data, or none.
    static Collider2D* ColliderOf(b2Fixture* f);
    // A shape's current geometry in world space (for queries on disabled/unbuilt shapes).
    static bool TestPoint(const Collider2D* c, Vector2 point);

    void OnFixedStep(float dt) override { Step(dt); }
    void OnShutdown() override;

    // Figures for --stats.
    int stepCount() const { return steps_; }

private:
    PhysicsSystem() = default;
    using PairKey = std::pair<uint64_t, uint64_t>;
    struct Snapshot {
        std::vector<ContactPoint2D> points;  // normal from A towards B
        Vector2 velocityA, velocityB;
    };

    void EnsureWorld();
    void SyncBody(Rigidbody2D* rb);
    void SyncCollider(Collider2D* c);
    void ApplyMass(Rigidbody2D* rb);
    void DestroyFixture(Collider2D* c);
    void DestroyBody(Rigidbody2D* rb);
    void AfterStep(float dt);
    void DeliverContacts();
    static Snapshot Capture(b2Contact* contact);
    void Deliver(uint32_t hookBit, const PairKey& key, const Snapshot& snap);

    void BeginContact(b2Contact* contact) override;

    std::unique_ptr<b2World> world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    int nextOrder_ = 0;
    int steps_ = 0;
    std::map<PairKey, Snapshot> touching_;  // pairs touching after the last step
    std::map<PairKey, Snapshot> began_;     // pairs whose contact began during this step
};

}  // namespace platform
