/*
 * Keeps a Box2D world in line with the registered bodies and colliders, runs it, and turns its
 * contacts into callbacks. Sync pushes transforms and settings into Box2D; Step then sets
 * velocities and forces and runs the solver, and AfterStep writes the result back to the
 * components. Contacts that begin during the step gather in began_, and DeliverContacts compares
 * them and the pairs now touching with those of the step before to choose between enter, stay and
 * exit. Components hold bare pointers into the world, so the paths that free Box2D objects also
 * clear those pointers.
 */
#include "platform/physics/PhysicsSystem.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Stats.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace platform {

namespace {

// Box2D's user data holds the component's handle, never a pointer: a component destroyed
// while Box2D still refers to it simply stops resolving.
#if UINTPTR_MAX >= 0xFFFFFFFFFFFFFFFFu
uintptr_t Pack(Handle h) {
    // The index fills the high half and the generation the low one: index 3, generation 2 becomes
    // 0x0000000300000002.
    return (static_cast<uintptr_t>(h.index) << 32) | h.generation;
}
Handle Unpack(uintptr_t v) {
    return {static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v & 0xFFFFFFFFu)};
}
#else
// Where the user data is 32 bits (WebAssembly) a handle does not fit: it holds the number of
// the handle in a table instead, one entry for each handle ever stored (a pooled collider keeps
// its handle, so the table stays as small as the number of physics components made).
std::vector<Handle>& StoredHandles() {
    static std::vector<Handle> handles(1);  // 0: none
    return handles;
}
uintptr_t Pack(Handle h) {
    static std::unordered_map<uint64_t, uintptr_t> numbers;
    // The table's size is read before the handle is appended, so a new number is the position its
    // handle is about to take; the first handle gets 1. A handle seen before keeps its number.
    auto [it, fresh] = numbers.try_emplace((static_cast<uint64_t>(h.index) << 32) | h.generation,
                                           StoredHandles().size());
    if (fresh) StoredHandles().push_back(h);
    return it->second;
}
Handle Unpack(uintptr_t v) {
    return v < StoredHandles().size() ? StoredHandles()[v] : Handle{};
}
#endif

// The transform's angle in the xy plane, degrees.
float Angle2D(const Transform* t) {
    // Measures where the rotated local x axis points, so the result lies between -180 and 180 and
    // a full turn cannot be told from none.
    Vector3 r = t->rotation() * Vector3::right();
    return std::atan2(r.y, r.x) * Mathf::Rad2Deg;
}

// Turns the transform about the world z axis by the difference only, so a tilt about the other
// axes survives. Going from 30 to 50 degrees applies a turn of 20.
void SetAngle2D(Transform* t, float degrees) {
    float delta = degrees - Angle2D(t);
    t->SetRotation(Quaternion::Euler(0.0f, 0.0f, delta) * t->rotation());
}

// The tolerance grows with the values, as float rounding does: two numbers near 100 may differ by
// about 0.0002, while small ones get 0.000001.
bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(a) + std::fabs(b));
}
bool Near(Vector2 a, Vector2 b) {
    return Near(a.x, b.x) && Near(a.y, b.y);
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

constexpr float kMinExtent = 1e-4f;  // a shape scaled below this has no area and is left out

// A body made where its transform stands.
b2BodyDef BodyAt(b2BodyType type, Vector3 position, float degrees, Handle owner) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(position.x, position.y);
    def.angle = degrees * Mathf::Deg2Rad;
    def.userData.pointer = Pack(owner);
    return def;
}

// Whether something moved or turned the transform since it was last synchronised with its
// body (which then jumps there).
bool Moved(Vector3 position, float degrees, Vector3 syncedPosition, float syncedDegrees) {
    // The position is compared exactly because the synced value is a copy of what the transform
    // returned; the angle is worked out by trigonometry and gets a small tolerance. A change in z
    // alone does not count as a move.
    return position.x != syncedPosition.x || position.y != syncedPosition.y ||
           std::fabs(Mathf::DeltaAngle(degrees, syncedDegrees)) > 1e-4f;
}

// The components hold their Box2D objects as opaque PhysicsBody and PhysicsShape pointers, so
// that their headers name no Box2D type; these are the only conversions between the two.
b2Body* B2(PhysicsBody* b) {
    return reinterpret_cast<b2Body*>(b);
}
b2Fixture* B2(PhysicsShape* s) {
    return reinterpret_cast<b2Fixture*>(s);
}
PhysicsBody* Opaque(b2Body* b) {
    return reinterpret_cast<PhysicsBody*>(b);
}
PhysicsShape* Opaque(b2Fixture* f) {
    return reinterpret_cast<PhysicsShape*>(f);
}

// The live collider stored in a fixture's user data, or none.
Collider2D* ColliderOf(b2Fixture* f) {
    if (!f) return nullptr;
    return dynamic_cast<Collider2D*>(ObjectTable::Get(Unpack(f->GetUserData().pointer)));
}

}  // namespace

// Holds the Box2D world and is its own contact listener. Box2D keeps the listener's address, so a
// World must stay where it was constructed.
struct PhysicsSystem::World : b2ContactListener {
    World(PhysicsSystem& system, b2Vec2 gravity) : b2(gravity), system(system) {
        b2.SetContactListener(this);
    }
    void BeginContact(b2Contact* contact) override;
    static Snapshot Capture(b2Contact* contact);

    b2World b2;
    PhysicsSystem& system;
};

PhysicsSystem::PhysicsSystem() = default;
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Instance() {
    // Never destroyed: components may still unregister while the engine tears down at exit.
    static PhysicsSystem* system = [] {
        // This runs once, on first use, so the system and its statistics are registered a single
        // time.
        auto* s = new PhysicsSystem();
        Engine::Instance().AddSystem(s);
        Stats::SetProvider("physics", [s] {
            return nlohmann::json{{"steps", s->steps_},
                                  {"bodies", s->bodies_.size()},
                                  {"colliders", s->colliders_.size()}};
        });
        return s;
    }();
    return *system;
}

void Physics2D::EnsureStarted() {
    PhysicsSystem::Instance();
}

// The first registration creates the world, and the first one after OnShutdown creates a new one.
// The gravity given here is only a start value, since Step sets it again each time.
void PhysicsSystem::EnsureWorld() {
    if (world_) return;
    world_ = std::make_unique<World>(*this, b2Vec2(Physics2D::gravity.x, Physics2D::gravity.y));
    // Sleeping would stop the every-step stay callbacks of a body at rest, which the game
    // relies on; with a handful of bodies it saves nothing.
    world_->b2.SetAllowSleeping(false);
}

bool PhysicsSystem::TestPoint(const Collider2D* c, Vector2 point) {
    b2Fixture* f = B2(c->fixture_);
    // A collider has no fixture while it is unregistered or too small, and a body with simulated
    // off is disabled; in both cases no point is inside. This does not sync, so callers do that
    // first.
    return f && f->GetBody()->IsEnabled() && f->TestPoint({point.x, point.y});
}

// Box2D asserts that a ray has some length, so the caller must rule out equal end points.
void PhysicsSystem::RayCast(Vector2 from, Vector2 to, const RayReport& report) {
    if (!world_) return;
    struct Callback : b2RayCastCallback {
        const RayReport* report;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n,
                            float fraction) override {
            Collider2D* c = ColliderOf(f);
            if (!c || !f->GetBody()->IsEnabled()) return -1.0f;  // skip, go on
            return (*report)(c, {p.x, p.y}, {n.x, n.y}, fraction);
        }
    } cb;
    cb.report = &report;
    world_->b2.RayCast(&cb, {from.x, from.y}, {to.x, to.y});
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::Add(Rigidbody2D* rb) {
    if (std::find(bodies_.begin(), bodies_.end(), rb) != bodies_.end()) return;
    EnsureWorld();
    bodies_.push_back(rb);
    // Needs the world made above. Colliders are not touched here; those belonging to this body
    // move onto it at their next SyncCollider.
    SyncBody(rb);
}

void PhysicsSystem::Remove(Rigidbody2D* rb) {
    auto it = std::find(bodies_.begin(), bodies_.end(), rb);
    if (it == bodies_.end()) return;
    bodies_.erase(it);
    DestroyBody(rb);
}

void PhysicsSystem::Add(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end()) return;
    EnsureWorld();
    c->order_ = nextOrder_++;
    colliders_.push_back(c);
    SyncCollider(c);
    // Creating the fixture made Box2D recompute the body's mass from its shapes, so the
    // component's own mass is put back at once instead of at the next Sync.
    if (c->attached_) ApplyMass(c->attached_);
}

void PhysicsSystem::Remove(Collider2D* c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    // Both OnDisable and the destructor lead here, so the second call finds nothing and returns.
    if (it == colliders_.end()) return;
    colliders_.erase(it);
    // Must come before attached_ is cleared, because it marks that body's mass for recomputing.
    DestroyFixture(c);
    if (c->staticBody_ && world_) world_->b2.DestroyBody(B2(c->staticBody_));
    c->staticBody_ = nullptr;
    c->attached_ = nullptr;
}

void PhysicsSystem::DestroyFixture(Collider2D* c) {
    if (c->fixture_ && c->fixtureBody_ && world_) {
        // Box2D reports the end of any touching contact from here; the pair then drops out
        // of the touching set and its exit is delivered after the next step.
        B2(c->fixtureBody_)->DestroyFixture(B2(c->fixture_));
        // Box2D recalculates the mass from the remaining shapes when a fixture goes, which
        // overwrites the component's mass until ApplyMass runs again.
        if (c->attached_) c->attached_->massDirty_ = true;
    }
    c->fixture_ = nullptr;
    c->fixtureBody_ = nullptr;
}

void PhysicsSystem::DestroyBody(Rigidbody2D* rb) {
    if (!rb->body_) return;
    // Box2D frees the fixtures with the body; the colliders on it must forget them.
    for (Collider2D* c : colliders_) {
        if (c->fixtureBody_ == rb->body_) {
            c->fixture_ = nullptr;
            c->fixtureBody_ = nullptr;
        }
        // Checked apart from the fixture, since a collider too small to have one can still be
        // attached to this body.
        if (c->attached_ == rb) c->attached_ = nullptr;
    }
    if (world_) world_->b2.DestroyBody(B2(rb->body_));
    rb->body_ = nullptr;
}

void PhysicsSystem::OnShutdown() {
    // The components may outlive the world, so their pointers are cleared before it is freed with
    // all its bodies. With both lists emptied, a later Remove from a destructor returns early.
    for (Rigidbody2D* rb : bodies_) rb->body_ = nullptr;
    for (Collider2D* c : colliders_) {
        c->fixture_ = nullptr;
        c->fixtureBody_ = nullptr;
        c->staticBody_ = nullptr;
        c->attached_ = nullptr;
    }
    bodies_.clear();
    colliders_.clear();
    touching_.clear();
    began_.clear();
    world_.reset();
    nextOrder_ = 0;
    steps_ = 0;
    Physics2D::gravity = Physics2D::kDefaultGravity;
}

// ---------------------------------------------------------------- transforms -> world

void PhysicsSystem::SyncBody(Rigidbody2D* rb) {
    Transform* t = rb->transform();
    const Vector3 wp = t->position();
    const float angle = Angle2D(t);
    if (!rb->body_) {
        b2BodyDef def = BodyAt(ToB2(rb->bodyType), wp, angle, rb->handle());
        // A velocity set on the component before its body existed is carried into the new body.
        def.linearVelocity.Set(rb->velocity.x, rb->velocity.y);
        rb->body_ = Opaque(world_->b2.CreateBody(&def));
        rb->syncedPosition_ = wp;
        rb->syncedAngle_ = angle;
        rb->massDirty_ = true;
    } else if (Moved(wp, angle, rb->syncedPosition_, rb->syncedAngle_)) {
        // The transform wins over the simulation here. Box2D places the body without sweeping the
        // path between, so it can pass through shapes on the way, and its velocity is unchanged.
        B2(rb->body_)->SetTransform({wp.x, wp.y}, angle * Mathf::Deg2Rad);
        rb->syncedPosition_ = wp;
        rb->syncedAngle_ = angle;
    }
    b2Body* b = B2(rb->body_);
    // Changing the type makes Box2D recompute the mass from the shapes, so the component's mass
    // has to be applied again afterwards.
    if (b->GetType() != ToB2(rb->bodyType)) {
        b->SetType(ToB2(rb->bodyType));
        rb->massDirty_ = true;
    }
    const bool fixedRotation =
        rb->freezeRotation || (rb->constraints & RigidbodyConstraints2D::FreezeRotation);
    if (b->IsFixedRotation() != fixedRotation) {
        b->SetFixedRotation(fixedRotation);  // recomputes the mass from the shapes
        rb->massDirty_ = true;
    }
    b->SetGravityScale(rb->gravityScale);
    // Negative damping would speed the body up instead of slowing it, so it is cut to 0.
    b->SetLinearDamping(std::max(0.0f, rb->drag));
    b->SetAngularDamping(std::max(0.0f, rb->angularDrag));
    // A bullet body is also swept against other moving bodies, which keeps fast ones from
    // tunnelling through each other.
    b->SetBullet(rb->collisionDetectionMode == CollisionDetectionMode2D::Continuous);
    // A disabled body keeps its fixtures but drops out of collision, which is why TestPoint,
    // RayCast and AfterStep check IsEnabled for themselves.
    if (b->IsEnabled() != rb->simulated) b->SetEnabled(rb->simulated);
}

void PhysicsSystem::ApplyMass(Rigidbody2D* rb) {
    if (!rb->body_ || (!rb->massDirty_ && rb->appliedMass_ == rb->mass)) return;
    b2Body* b = B2(rb->body_);
    // Starts from the masses the shapes give at density 1, so the scaling below never builds on an
    // earlier scaling.
    b->ResetMassData();
    if (b->GetType() == b2_dynamicBody) {
        // The shapes give the centre and the distribution; the mass is the component's.
        const float m = std::max(rb->mass, 1e-4f);
        b2MassData md;
        b->GetMassData(&md);
        if (md.mass > 0.0f) {
            // Inertia grows in proportion to mass for a fixed shape. A 2 by 1 box has mass 2 at
            // density 1; for a component mass of 6 its inertia is multiplied by 3.
            md.I *= m / md.mass;
            md.mass = m;
        } else {
            // With no shape to give a distribution, the mass sits at the body's origin, and zero
            // inertia means that no torque turns it.
            md.mass = m;
            md.center.SetZero();
            md.I = 0.0f;
        }
        b->SetMassData(&md);
    }
    rb->massDirty_ = false;
    // Stores the raw value and not the clamped one, so a mass of 0 compares equal at the next call
    // and is not applied again every time.
    rb->appliedMass_ = rb->mass;
}

void PhysicsSystem::SyncCollider(Collider2D* c) {
    // Finds the body that carries the collider, works out the shape relative to that body, and
    // replaces the fixture only when something about it differs.
    Transform* t = c->transform();
    if (c->bodyAboveVersion_ != GameObject::layoutVersion()) {
        c->bodyAbove_ = c->GetComponentInParent<Rigidbody2D>();
        c->bodyAboveVersion_ = GameObject::layoutVersion();
    }
    Rigidbody2D* rb = c->bodyAbove_;
    if (rb && !rb->body_) rb = nullptr;  // a disabled body does not carry shapes

    PhysicsBody* target = nullptr;
    if (rb) {
        if (c->staticBody_) {
            // The fixture goes first: Box2D would free it along with the static body and leave
            // fixture_ dangling.
            DestroyFixture(c);
            world_->b2.DestroyBody(B2(c->staticBody_));
            c->staticBody_ = nullptr;
        }
        target = rb->body_;
    } else {
        const Vector3 wp = t->position();
        const float angle = Angle2D(t);
        if (!c->staticBody_) {
            // The fixture may still hang on a body the collider has just left, so it is removed
            // there before the static body takes over.
            DestroyFixture(c);
            const b2BodyDef def = BodyAt(b2_staticBody, wp, angle, c->handle());
            c->staticBody_ = Opaque(world_->b2.CreateBody(&def));
            c->syncedPosition_ = wp;
            c->syncedAngle_ = angle;
        } else if (Moved(wp, angle, c->syncedPosition_, c->syncedAngle_)) {
            B2(c->staticBody_)->SetTransform({wp.x, wp.y}, angle * Mathf::Deg2Rad);
            c->syncedPosition_ = wp;
            c->syncedAngle_ = angle;
        }
        target = c->staticBody_;
    }
    // Handles a move straight from one body to another. attached_ still names the old body at this
    // point, so it is that body's mass that gets marked.
    if (c->attached_ != rb && c->fixture_) DestroyFixture(c);
    c->attached_ = rb;

    const Vector3 ls = t->lossyScale();
    Collider2D::ShapeDescription desc;
    // Sizes take the absolute scale, but the offset below keeps its sign so that a mirrored object
    // mirrors its collider: offset (1, 0) at x scale -2 gives centre (-2, 0).
    c->DescribeShape({std::fabs(ls.x), std::fabs(ls.y)}, desc);
    if (!rb || rb->gameObject() == c->gameObject()) {
        desc.center = Vector2::Scale(c->offset, {ls.x, ls.y});
        desc.angle = 0.0f;
    } else {
        // The collider sits on a child, so its centre goes through world space into the body's
        // frame, which relies on the body having been synced before. With the body at 30 degrees
        // and the child at 50, the shape is turned by 20.
        const Vector3 wc = t->TransformPoint(Vector3(c->offset.x, c->offset.y, 0.0f));
        const b2Vec2 local = B2(target)->GetLocalPoint({wc.x, wc.y});
        desc.center = {local.x, local.y};
        desc.angle = Mathf::DeltaAngle(Angle2D(rb->transform()), Angle2D(t)) * Mathf::Deg2Rad;
    }
    const bool degenerate =
        desc.kind == 0 ? (desc.halfExtents.x < kMinExtent || desc.halfExtents.y < kMinExtent)
                       : desc.radius < kMinExtent;

    const Collider2D::ShapeDescription& b = c->built_;
    // Rebuilding drops the fixture's contacts and the impulses stored in them, so rounding noise
    // in the geometry must not trigger it. Trigger flag, friction and bounciness are plain copies
    // and are compared exactly.
    const bool same = c->fixture_ && c->fixtureBody_ == target && b.kind == desc.kind &&
                      Near(b.center, desc.center) && Near(b.angle, desc.angle) &&
                      Near(b.halfExtents, desc.halfExtents) && Near(b.radius, desc.radius) &&
                      c->builtTrigger_ == c->isTrigger && c->builtFriction_ == c->friction &&
                      c->builtBounciness_ == c->bounciness;
    // A shape that is too small and already has no fixture needs no work; one that has just shrunk
    // that far goes on to lose its fixture.
    if (same || (degenerate && !c->fixture_)) return;

    DestroyFixture(c);
    if (degenerate) return;
    // These may live on the stack because CreateFixture clones the shape it is given.
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fd;
    if (desc.kind == 0) {
        box.SetAsBox(desc.halfExtents.x, desc.halfExtents.y, {desc.center.x, desc.center.y},
                     desc.angle);
        fd.shape = &box;
    } else {
        circle.m_radius = desc.radius;
        circle.m_p.Set(desc.center.x, desc.center.y);
        fd.shape = &circle;
    }
    // An equal density makes each shape's share of the mass follow its area; ApplyMass then scales
    // the total to the component's mass.
    fd.density = 1.0f;
    fd.friction = std::max(0.0f, c->friction);
    fd.restitution = std::max(0.0f, c->bounciness);
    fd.isSensor = c->isTrigger;
    // Contacts and ray casts find their way back to the collider through this handle.
    fd.userData.pointer = Pack(c->handle());
    c->fixture_ = Opaque(B2(target)->CreateFixture(&fd));
    c->fixtureBody_ = target;
    c->built_ = desc;
    c->builtTrigger_ = c->isTrigger;
    c->builtFriction_ = c->friction;
    c->builtBounciness_ = c->bounciness;
    if (rb) rb->massDirty_ = true;
}

void PhysicsSystem::Sync() {
    if (!world_) return;
    // The order matters: colliders are placed relative to bodies that must already stand at their
    // transforms, and the mass can be applied only once the shapes are final.
    for (Rigidbody2D* rb : bodies_) SyncBody(rb);
    for (Collider2D* c : colliders_) SyncCollider(c);
    for (Rigidbody2D* rb : bodies_) ApplyMass(rb);
}

// ---------------------------------------------------------------- the step

void PhysicsSystem::Step(float dt) {
    // Besides skipping an empty world, this keeps dt above 0 for the divisions below.
    if (!world_ || dt <= 0.0f || (bodies_.empty() && colliders_.empty())) return;
    Sync();
    world_->b2.SetGravity({Physics2D::gravity.x, Physics2D::gravity.y});

    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = B2(rb->body_);
        if (!b || b->GetType() == b2_staticBody) continue;
        // The component's velocity is written to the body before every step, so whatever game code
        // assigned replaces the body's own.
        b2Vec2 v(rb->velocity.x, rb->velocity.y);
        float w = rb->angularVelocity * Mathf::Deg2Rad;
        if (rb->hasMoveTarget_) {
            const b2Vec2 p = b->GetPosition();
            // Picks the velocity that covers the whole distance in this one step, so the body
            // pushes what it meets on the way. From x = 1 to x = 3 with dt = 0.02 that is 100
            // units per second.
            v.Set((rb->moveTarget_.x - p.x) / dt, (rb->moveTarget_.y - p.y) / dt);
        }
        // Takes the shorter way round: from 350 to 10 degrees is a turn of 20, not of -340.
        if (rb->hasRotationTarget_)
            w = Mathf::DeltaAngle(b->GetAngle() * Mathf::Rad2Deg, rb->rotationTarget_) *
                Mathf::Deg2Rad / dt;
        if (rb->constraints & RigidbodyConstraints2D::FreezePositionX) v.x = 0.0f;
        if (rb->constraints & RigidbodyConstraints2D::FreezePositionY) v.y = 0.0f;
        b->SetLinearVelocity(v);
        b->SetAngularVelocity(w);
        if (b->GetType() == b2_dynamicBody) {
            // A force acts over the step and an impulse at once: 10 on a mass of 2 with dt = 0.02
            // adds 0.1 to the velocity as a force, but 5 as an impulse.
            if (rb->pendingForce_ != Vector2())
                b->ApplyForceToCenter({rb->pendingForce_.x, rb->pendingForce_.y}, true);
            if (rb->pendingImpulse_ != Vector2())
                b->ApplyLinearImpulseToCenter({rb->pendingImpulse_.x, rb->pendingImpulse_.y}, true);
        }
        // Cleared for kinematic bodies too, which take no forces, so nothing piles up until a
        // change to dynamic.
        rb->pendingForce_ = rb->pendingImpulse_ = Vector2();
    }

    world_->b2.Step(dt, Physics2D::velocityIterations, Physics2D::positionIterations);
    ++steps_;
    // Runs before the callbacks so that they read the transforms and velocities this step
    // produced.
    AfterStep(dt);
    DeliverContacts();
}

void PhysicsSystem::AfterStep(float dt) {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = B2(rb->body_);
        if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
        b2Vec2 p = b->GetPosition();
        float angle = b->GetAngle();
        const b2Vec2 before(rb->syncedPosition_.x, rb->syncedPosition_.y);
        bool snap = false;
        // Forces and contacts can still push along a frozen axis inside the solver, so its
        // coordinate is put back to the last synced one.
        if (rb->constraints & RigidbodyConstraints2D::FreezePositionX) {
            p.x = before.x;
            snap = true;
        }
        if (rb->constraints & RigidbodyConstraints2D::FreezePositionY) {
            p.y = before.y;
            snap = true;
        }
        // A move target holds for one step and the body ends exactly on it, even if a contact held
        // it back. The speed used to get there is not copied to the component, whose own velocity
        // goes back into the body below.
        if (rb->hasMoveTarget_) {
            p.Set(rb->moveTarget_.x, rb->moveTarget_.y);
            rb->hasMoveTarget_ = false;
            snap = true;
        } else {
            const b2Vec2 v = b->GetLinearVelocity();
            rb->velocity = {v.x, v.y};
        }
        if (rb->hasRotationTarget_) {
            angle = rb->rotationTarget_ * Mathf::Deg2Rad;
            rb->hasRotationTarget_ = false;
            snap = true;
        } else {
            rb->angularVelocity = b->GetAngularVelocity() * Mathf::Rad2Deg;
        }
        if (snap) {
            b->SetTransform(p, angle);
            b->SetLinearVelocity({rb->velocity.x, rb->velocity.y});
            b->SetAngularVelocity(rb->angularVelocity * Mathf::Deg2Rad);
        }

        Transform* t = rb->transform();
        // Writing only on a change leaves the transform of a resting body alone; z belongs to the
        // game and is kept.
        if (p.x != before.x || p.y != before.y) {
            t->SetPosition({p.x, p.y, t->position().z});
            // Read back from the transform, since passing through a parent may round the value.
            // Storing p instead could make the next Sync take that difference for a move.
            rb->syncedPosition_ = t->position();
        }
        const float deg = angle * Mathf::Rad2Deg;
        if (std::fabs(Mathf::DeltaAngle(deg, rb->syncedAngle_)) > 1e-5f) {
            SetAngle2D(t, deg);
            rb->syncedAngle_ = Angle2D(t);
        }
    }
    (void)dt;
}

// ---------------------------------------------------------------- contacts

namespace {
// Pairs are keyed by the two colliders' handles in a fixed order, so a pair keeps its key
// whichever fixture Box2D calls A.
bool KeyFor(b2Contact* contact, std::pair<uint64_t, uint64_t>& key) {
    uint64_t a = contact->GetFixtureA()->GetUserData().pointer;
    uint64_t b = contact->GetFixtureB()->GetUserData().pointer;
    // The result tells the caller whether fixture B became the first of the pair, so that Capture
    // can turn its data round to match the key.
    const bool swapped = b < a;
    key = swapped ? std::make_pair(b, a) : std::make_pair(a, b);
    return swapped;
}
}  // namespace

PhysicsSystem::Snapshot PhysicsSystem::World::Capture(b2Contact* contact) {
    Snapshot s;
    std::pair<uint64_t, uint64_t> key;
    const bool swapped = KeyFor(contact, key);
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    const int n = contact->GetManifold()->pointCount;
    // Box2D's normal points from fixture A to fixture B, so it is flipped when the key has them
    // the other way round.
    const float sign = swapped ? -1.0f : 1.0f;
    for (int i = 0; i < n; ++i)
        s.points.push_back({{wm.points[i].x, wm.points[i].y},
                            {wm.normal.x * sign, wm.normal.y * sign},
                            wm.separations[i]});
    b2Vec2 va = contact->GetFixtureA()->GetBody()->GetLinearVelocity();
    b2Vec2 vb = contact->GetFixtureB()->GetBody()->GetLinearVelocity();
    if (swapped) std::swap(va, vb);
    s.velocityA = {va.x, va.y};
    s.velocityB = {vb.x, vb.y};
    return s;
}

void PhysicsSystem::World::BeginContact(b2Contact* contact) {
    // Inside the step the world is locked: only record; callbacks come after the step.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) return;
    std::pair<uint64_t, uint64_t> key;
    KeyFor(contact, key);
    // Taken during the step because the contact may be gone by its end. A pair that begins more
    // than once in a step keeps its latest snapshot.
    system.began_[key] = Capture(contact);
}

void PhysicsSystem::DeliverContacts() {
    std::map<PairKey, Snapshot> now;
    for (b2Contact* c = world_->b2.GetContactList(); c; c = c->GetNext()) {
        // Box2D lists a contact as soon as two bounding boxes overlap, so pairs whose shapes do
        // not touch are left out.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
        PairKey key;
        KeyFor(c, key);
        now[key] = World::Capture(c);
    }
    struct Event {
        uint32_t hook;
        PairKey key;
        Snapshot snap;
    };
    // All events are gathered, with their own copies of the data, before any callback runs,
    // because a callback may destroy contacts in the list walked above.
    std::vector<Event> events;
    for (auto& [key, snap] : now) {
        if (touching_.count(key)) continue;
        Snapshot s = snap;
        if (auto it = began_.find(key); it != began_.end()) {  // velocities from before the solver
            s.velocityA = it->second.velocityA;
            s.velocityB = it->second.velocityB;
        }
        events.push_back({hook::CollisionEnter2D, key, std::move(s)});
    }
    for (auto& [key, snap] : began_)  // touched and parted within one step
        if (!now.count(key) && !touching_.count(key)) {
            events.push_back({hook::CollisionEnter2D, key, snap});
            events.push_back({hook::CollisionExit2D, key, snap});
        }
    for (auto& [key, snap] : now)
        if (touching_.count(key)) events.push_back({hook::CollisionStay2D, key, snap});
    // The contact may no longer exist, so an exit carries the snapshot from the last step that
    // ended with the pair touching.
    for (auto& [key, snap] : touching_)
        if (!now.count(key)) events.push_back({hook::CollisionExit2D, key, snap});
    // Both sets are settled before the first callback, so code called from there finds the state
    // of this step.
    touching_ = std::move(now);
    began_.clear();
    for (const Event& e : events) Deliver(e.hook, e.key, e.snap);
}

void PhysicsSystem::Deliver(uint32_t hookBit, const PairKey& key, const Snapshot& snap) {
    const Handle ha = Unpack(key.first), hb = Unpack(key.second);
    // Side 0 reports to the first collider of the key and side 1 to the second, each seeing the
    // other as the other party.
    for (int side = 0; side < 2; ++side) {
        // Resolved afresh for every receiver: an earlier callback may have destroyed either.
        auto self = [&] {
            return dynamic_cast<Collider2D*>(ObjectTable::Get(side == 0 ? ha : hb));
        };
        auto other = [&] {
            return dynamic_cast<Collider2D*>(ObjectTable::Get(side == 0 ? hb : ha));
        };
        Collider2D* me = self();
        if (!me || !other()) continue;
        GameObject* targets[2] = {me->gameObject(), nullptr};
        // A body on a parent object receives the event as well; when it shares the collider's
        // object, that object is not served twice.
        if (me->attached_ && me->attached_->gameObject() != me->gameObject())
            targets[1] = me->attached_->gameObject();
        for (GameObject* go : targets) {
            if (!go) continue;
            Ref<GameObject> goRef(go);
            // The object and the component count are checked again on each pass, since a callback
            // may destroy the object or change its components.
            for (size_t i = 0; goRef && i < go->components().size(); ++i) {
                Component* comp = go->components()[i].get();
                if (!(comp->hooks() & hookBit) || !comp->awoken() || !go->activeInHierarchy())
                    continue;
                Collider2D* mine = self();
                Collider2D* theirs = other();
                // Once either collider is gone there is no pair left to describe, so delivery
                // stops for both sides.
                if (!mine || !theirs) return;
                Collision2D col;
                col.gameObject = theirs->gameObject();
                col.collider = theirs;
                col.rigidbody = theirs->attached_;
                col.transform = theirs->transform();
                col.otherCollider = mine;
                col.otherRigidbody = mine->attached_;
                // The receiver expects a normal pointing from the other collider towards itself,
                // so the first collider gets it reversed and the second as stored.
                const float sign =
                    side == 0 ? -1.0f : 1.0f;  // the snapshot's normal points first -> second
                for (const ContactPoint2D& p : snap.points)
                    col.contacts.push_back({p.point, p.normal * sign, p.separation});
                // Other minus receiver: with the first moving at 3 and the second at -1 along x,
                // the first is told -4 and the second 4.
                col.relativeVelocity =
                    side == 0 ? snap.velocityB - snap.velocityA : snap.velocityA - snap.velocityB;
                if (hookBit == hook::CollisionEnter2D)
                    comp->OnCollisionEnter2D(col);
                else if (hookBit == hook::CollisionStay2D)
                    comp->OnCollisionStay2D(col);
                else
                    comp->OnCollisionExit2D(col);
            }
        }
    }
}

}  // namespace platform
