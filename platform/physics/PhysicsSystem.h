#pragma once
// The engine service behind Rigidbody2D, Collider2D and Physics2D: owns the simulated world,
// keeps bodies and transforms in step, runs the world in the engine's fixed step and turns
// its contacts into the components' collision callbacks. Internal to the physics library;
// game code uses the components and Physics2D. The world is Box2D's, and Box2D stays inside
// PhysicsSystem.cpp: no header of the library names it, so no user builds against it.
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collision2D.h"

namespace platform {

class Collider2D;
class Rigidbody2D;

class PhysicsSystem : public EngineSystem {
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

    // Whether the world exists yet: it is made with the first body or collider.
    bool hasWorld() const { return world_ != nullptr; }
    const std::vector<Collider2D*>& colliders() const { return colliders_; }
    // A shape's current geometry in world space (for queries on disabled/unbuilt shapes).
    static bool TestPoint(const Collider2D* c, Vector2 point);
    // Casts the segment `from`-`to` through the shapes of enabled bodies. `report` gets each
    // shape met, with the point, the surface normal and the fraction of the segment there, in
    // no set order; it answers -1 to pass the shape by, or a fraction to clip the segment to
    // (the fraction it was given: from then on only nearer shapes are reported).
    using RayReport =
        std::function<float(Collider2D* c, Vector2 point, Vector2 normal, float fraction)>;
    void RayCast(Vector2 from, Vector2 to, const RayReport& report);

    void OnFixedStep(float dt) override { Step(dt); }
    void OnShutdown() override;

    // Figures for --stats.
    int stepCount() const { return steps_; }

  private:
    PhysicsSystem();
    ~PhysicsSystem() override;
    using PairKey = std::pair<uint64_t, uint64_t>;
    struct Snapshot {
        std::vector<ContactPoint2D> points;  // normal from A towards B
        Vector2 velocityA, velocityB;
    };
    // The Box2D world with its contact listener.
    struct World;

    void EnsureWorld();
    void SyncBody(Rigidbody2D* rb);
    void SyncCollider(Collider2D* c);
    void ApplyMass(Rigidbody2D* rb);
    void DestroyFixture(Collider2D* c);
    void DestroyBody(Rigidbody2D* rb);
    void AfterStep(float dt);
    void DeliverContacts();
    void Deliver(uint32_t hookBit, const PairKey& key, const Snapshot& snap);

    std::unique_ptr<World> world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    int nextOrder_ = 0;
    int steps_ = 0;
    std::map<PairKey, Snapshot> touching_;  // pairs touching after the last step
    std::map<PairKey, Snapshot> began_;     // pairs whose contact began during this step
};

}  // namespace platform
