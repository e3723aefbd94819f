#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/gameplay/Tuning.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "tests/support/EngineTest.h"

using namespace platform;
using game::PlayerTuning;

namespace {

struct Recorder : Component {
    int enters = 0, stays = 0, exits = 0;
    std::string lastTag;
    Collision2D lastEnter;
    void OnCollisionEnter2D(const Collision2D& c) override {
        ++enters;
        lastTag = c.gameObject->tag;
        lastEnter = c;
    }
    void OnCollisionStay2D(const Collision2D&) override { ++stays; }
    void OnCollisionExit2D(const Collision2D&) override { ++exits; }
};

// The platform's rule: solid only while the avatar is not rising.
struct OneWay : Component {
    Rigidbody2D* avatar = nullptr;
    Collider2D* coll = nullptr;
    void Update() override { coll->SetEnabled(avatar->velocity.y <= 0.0f); }
};

// Sideways swing through the kinematic move, each physics step.
struct Swing : Component {
    float speed = 1.0f;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody2D>();
        rb->MovePosition(rb->position() + Vector2(speed * Time::deltaTime, 0.0f));
    }
};

class PhysicsTest : public testing_support::EngineTest {
  protected:
    // A unit box scaled to (width, 0.5), kinematic, tagged "Plat", top face at y + 0.25.
    GameObject* Platform(float y, float width = 2.5f) {
        GameObject* go = GameObject::Create("Plat");
        go->tag = "Plat";
        go->transform()->SetPosition({0.0f, y, 0.0f});
        go->transform()->SetLocalScale({width, 0.5f, 0.5f});
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->bodyType = RigidbodyType2D::Kinematic;
        rb->freezeRotation = true;
        go->AddComponent<BoxCollider2D>();
        return go;
    }
    // A 1-unit circle at scale 0.5: radius 0.25.
    GameObject* Avatar(Vector2 at, Vector2 velocity) {
        GameObject* go = GameObject::Create("Player");
        go->tag = "Player";
        go->transform()->SetPosition({at.x, at.y, 0.0f});
        go->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->freezeRotation = true;
        rb->velocity = velocity;
        go->AddComponent<CircleCollider2D>();
        return go;
    }
};

// A dive at the game's speed onto a thin platform, at every step length the game uses (its
// physics step or the dive's finer one, times the time scale), lands on the top face and never
// passes through.
TEST_F(PhysicsTest, DiveLandsOnThinPlatformAtEveryStepLength) {
    struct Case {
        float timeScale;
        float stepFactor;
        bool swinging;
    };
    constexpr float step = PlayerTuning::kPhysicsStep, dive = PlayerTuning::kDivePhysicsStep;
    constexpr float stomp = PlayerTuning::kStompTimeScale;
    const Case cases[] = {{1.0f, step, false},  {1.0f, dive, false},   {0.5f, step, false},
                          {0.2f, step, false},  {stomp, step, false},  {stomp, dive, false},
                          {0.01f, step, false}, {0.001f, step, false}, {1.0f, step, true},
                          {stomp, step, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("time scale " + std::to_string(k.timeScale) + " step " +
                     std::to_string(k.stepFactor) + (k.swinging ? " swinging" : ""));
        Engine::Instance().Reset();
        Physics2D::gravity = {0.0f, -10.0f};
        Time::timeScale = k.timeScale;
        Time::fixedDeltaTime = k.stepFactor * k.timeScale;
        GameObject* plat = Platform(1.0f);
        if (k.swinging) plat->AddComponent<Swing>()->speed = 3.0f;
        GameObject* avatar = Avatar({0.0f, 2.2f}, {0.0f, -PlayerTuning::kDiveSpeed});
        auto* rec = avatar->AddComponent<Recorder>();
        auto* rb = avatar->GetComponent<Rigidbody2D>();

        float lowest = 100.0f;
        // 0.95 units at the dive speed (50 u/s) is 0.019 s of scaled time; give it ten times that.
        const int frames = static_cast<int>(0.2f / (k.timeScale / 40.0f)) + 2;
        for (int i = 0; i < frames && rec->enters == 0; ++i) {
            Step();
            lowest = std::min(lowest, avatar->transform()->position().y);
        }
        ASSERT_EQ(rec->enters, 1);
        EXPECT_EQ(rec->lastTag, "Plat");
        // It really fell in steps of that length: 0.6 units at the dive speed and more.
        EXPECT_GT(Time::fixedTime / Time::fixedDeltaTime,
                  0.6f / PlayerTuning::kDiveSpeed / Time::fixedDeltaTime);
        for (int i = 0; i < 10; ++i) {
            Step();
            lowest = std::min(lowest, avatar->transform()->position().y);
        }
        const float top = plat->transform()->position().y + 0.25f;
        EXPECT_GT(lowest, top + 0.25f - 0.03f);  // the circle's bottom never sank into the box
        EXPECT_NEAR(avatar->transform()->position().y, top + 0.25f, 0.03f);
        EXPECT_LT(rb->velocity.y, 1.0f);
        EXPECT_EQ(rec->enters, 1);
    }
}

TEST_F(PhysicsTest, RisesThroughDisabledColliderThenLandsOnTop) {
    Physics2D::gravity = {0.0f, -10.0f};
    Time::fixedDeltaTime = 0.03f;
    GameObject* plat = Platform(3.0f);
    GameObject* avatar = Avatar({0.0f, 1.0f}, {0.0f, 10.0f});  // apex 5 units up, at y 6
    auto* rec = avatar->AddComponent<Recorder>();
    auto* gate = plat->AddComponent<OneWay>();
    gate->avatar = avatar->GetComponent<Rigidbody2D>();
    gate->coll = plat->GetComponent<BoxCollider2D>();

    float highest = 0.0f;
    ASSERT_TRUE(StepUntil(
        [&] {
            highest = std::max(highest, avatar->transform()->position().y);
            return rec->enters > 0;
        },
        200));
    EXPECT_GT(highest, 5.5f);  // went up through the platform without touching it
    Step(20);
    EXPECT_EQ(rec->enters, 1);
    EXPECT_NEAR(avatar->transform()->position().y, 3.5f, 0.03f);
}

TEST_F(PhysicsTest, EnterOnceStayEveryStepExitOnDisable) {
    Physics2D::gravity = {0.0f, -10.0f};
    Time::fixedDeltaTime = 0.02f;  // two steps in some 1/40 s frames, one in others
    GameObject* ground = GameObject::Create("Ground");  // a static collider, no body
    ground->tag = "Plat";
    ground->transform()->SetLocalScale({4.0f, 0.5f, 1.0f});
    auto* groundBox = ground->AddComponent<BoxCollider2D>();
    auto* groundRec = ground->AddComponent<Recorder>();
    GameObject* avatar = Avatar({0.5f, 1.0f}, {0.0f, -5.0f});
    auto* rec = avatar->AddComponent<Recorder>();

    ASSERT_TRUE(StepUntil([&] { return rec->enters > 0; }, 100));
    EXPECT_EQ(groundRec->enters, 1);  // both parties hear of it
    EXPECT_EQ(groundRec->lastTag, "Player");
    // Seen from the avatar: the other is the ground, the normal points up at the avatar and
    // the ground approached at the dive's speed.
    EXPECT_EQ(rec->lastEnter.collider, groundBox);
    EXPECT_EQ(rec->lastEnter.rigidbody, nullptr);
    EXPECT_EQ(rec->lastEnter.otherRigidbody, avatar->GetComponent<Rigidbody2D>());
    ASSERT_GE(rec->lastEnter.contactCount(), 1);
    EXPECT_GT(rec->lastEnter.GetContact(0).normal.y, 0.99f);
    EXPECT_NEAR(rec->lastEnter.GetContact(0).point.y, 0.25f, 0.02f);
    EXPECT_GT(rec->lastEnter.relativeVelocity.y, 4.0f);
    EXPECT_LT(groundRec->lastEnter.GetContact(0).normal.y, -0.99f);

    const int staysBefore = rec->stays;
    const int stepsBefore = Time::frameCount;
    const float fixedBefore = Time::fixedTime;
    Step(40);
    const int steps = static_cast<int>(std::lround((Time::fixedTime - fixedBefore) / 0.02f));
    EXPECT_EQ(rec->stays - staysBefore, steps) << "frames " << Time::frameCount - stepsBefore;
    EXPECT_EQ(groundRec->stays, rec->stays);
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->exits, 0);

    groundBox->SetEnabled(false);
    Step(5);
    EXPECT_EQ(rec->exits, 1);
    EXPECT_EQ(groundRec->exits, 1);
    const int staysAfter = rec->stays;
    Step(20);
    EXPECT_EQ(rec->stays, staysAfter);
    EXPECT_LT(avatar->transform()->position().y, 0.0f);  // falls through the disabled ground
}

TEST_F(PhysicsTest, CallbacksMayDestroyAndDeactivateObjects) {
    struct Smasher : Component {
        int hits = 0;
        void OnCollisionEnter2D(const Collision2D& c) override {
            ++hits;
            if (c.gameObject->tag == "Plat") {
                GameObject* spawned = GameObject::Create("Spawned");
                spawned->transform()->SetPosition({10.0f, 0.0f, 0.0f});
                spawned->AddComponent<CircleCollider2D>();
                Engine::Instance().DestroyImmediate(c.gameObject);
                gameObject()->SetActive(false);
            }
        }
    };
    Physics2D::gravity = {0.0f, -10.0f};
    Time::fixedDeltaTime = 0.02f;
    Platform(0.0f)->AddComponent<Recorder>();
    GameObject* avatar = Avatar({0.0f, 1.0f}, {0.0f, -10.0f});
    auto* smasher = avatar->AddComponent<Smasher>();
    ASSERT_TRUE(StepUntil([&] { return smasher->hits > 0; }, 100));
    Step(10);
    EXPECT_EQ(smasher->hits, 1);
    EXPECT_EQ(GameObject::Find("Plat"), nullptr);
    avatar->SetActive(true);  // comes back with a fresh body where it was
    Step(20);
    EXPECT_LT(avatar->transform()->position().y, 0.0f);
}

TEST_F(PhysicsTest, PointQueryHonoursLayerMaskScaleAndEnable) {
    const int ui = LayerMask::NameToLayer("UI");
    ASSERT_GE(ui, 0);
    GameObject* button = GameObject::Create("Button");
    button->layer = ui;
    button->transform()->SetPosition({1.0f, 2.0f, 0.0f});
    auto* buttonBox = button->AddComponent<BoxCollider2D>();
    GameObject* back = GameObject::Create("Backdrop");  // same place, default layer
    back->transform()->SetPosition({1.0f, 2.0f, 0.0f});
    auto* backBox = back->AddComponent<BoxCollider2D>();
    back->GetComponent<BoxCollider2D>()->size = {3.0f, 3.0f};

    const uint32_t uiMask = LayerMask::GetMask({"UI"});
    EXPECT_EQ(Physics2D::OverlapPoint({1.2f, 2.2f}, uiMask), buttonBox);
    EXPECT_EQ(Physics2D::OverlapPoint({1.2f, 2.2f}, LayerMask::GetMask({"Default"})), backBox);
    EXPECT_EQ(Physics2D::OverlapPoint({2.2f, 2.0f}, uiMask),
              nullptr);  // only the backdrop is there
    EXPECT_EQ(Physics2D::OverlapPointAll({1.2f, 2.2f}, Physics2D::AllLayers).size(), 2u);

    // The shape follows the transform at once, scale and position, without a physics step.
    GameObject* parent = GameObject::Create("Root");
    button->transform()->SetParent(parent->transform());
    parent->transform()->SetLocalScale({3.0f, 1.0f, 1.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 2.0f}, uiMask), buttonBox);  // x 1 -> 3, width 3
    EXPECT_EQ(Physics2D::OverlapPoint({4.4f, 2.0f}, uiMask), buttonBox);
    EXPECT_EQ(Physics2D::OverlapPoint({4.4f, 2.6f}, uiMask), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({4.6f, 2.0f}, uiMask), nullptr);
    parent->transform()->SetPosition({0.0f, 10.0f, 0.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 12.0f}, uiMask), buttonBox);
    EXPECT_TRUE(buttonBox->OverlapPoint({3.2f, 12.0f}));

    buttonBox->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 12.0f}, uiMask), nullptr);
    buttonBox->SetEnabled(true);
    parent->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({3.2f, 12.0f}, uiMask), nullptr);
    parent->SetActive(true);
    parent->transform()->SetLocalScale({0.0f, 0.0f, 0.0f});  // popped-in buttons start at scale 0
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 10.0f}, uiMask), nullptr);
}

TEST_F(PhysicsTest, RaysFindTheColliderUnderThePoint) {
    GameObject* near = GameObject::Create("Near");
    near->transform()->SetPosition({0.0f, 0.0f, -2.0f});
    auto* nearBox = near->AddComponent<BoxCollider2D>();
    GameObject* far = GameObject::Create("Far");
    far->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    far->transform()->SetLocalScale({4.0f, 4.0f, 1.0f});
    auto* farBox = far->AddComponent<BoxCollider2D>();
    GameObject* line = GameObject::Create("Line");
    line->transform()->SetPosition({0.0f, 6.0f, 0.0f});
    auto* lineCircle = line->AddComponent<CircleCollider2D>();

    // A camera ray from z = -10 looking along +z.
    auto at = [](float x, float y) { return Ray{{x, y, -10.0f}, {0.0f, 0.0f, 1.0f}}; };
    RaycastHit2D hit = Physics2D::GetRayIntersection(at(0.1f, 0.1f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, nearBox);  // both lie under the point; the nearer wins
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    EXPECT_EQ(Physics2D::GetRayIntersection(at(1.5f, 1.5f)).collider, farBox);
    EXPECT_EQ(Physics2D::GetRayIntersection(at(0.2f, 6.3f)).collider, lineCircle);
    EXPECT_FALSE(
        Physics2D::GetRayIntersection(at(0.45f, 6.45f)));  // inside the square, outside the circle
    EXPECT_FALSE(Physics2D::GetRayIntersection(at(3.0f, 0.0f)));
    EXPECT_FALSE(Physics2D::GetRayIntersection(at(0.1f, 0.1f), 5.0f));  // too short to reach
    // A perspective ray: from (0, 0, -10) towards (1.5, 1.5, 0) meets "Far" at its plane.
    Ray slanted{{0.0f, 0.0f, -10.0f}, Vector3(1.5f, 1.5f, 10.0f).normalized()};
    EXPECT_EQ(Physics2D::GetRayIntersection(slanted).collider, farBox);
    EXPECT_EQ(
        Physics2D::GetRayIntersection(at(0.1f, 0.1f), Mathf::Infinity, LayerMask::GetMask({"UI"}))
            .collider,
        nullptr);

    // The 2D ray: down from above onto the line's circle, then past it.
    RaycastHit2D down = Physics2D::Raycast({0.0f, 9.0f}, Vector2::down());
    ASSERT_TRUE(down);
    EXPECT_EQ(down.collider, lineCircle);
    EXPECT_NEAR(down.point.y, 6.5f, 1e-4f);
    EXPECT_NEAR(down.distance, 2.5f, 1e-4f);
    EXPECT_NEAR(down.normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 9.0f}, Vector2::down(), 2.0f));
    EXPECT_EQ(Physics2D::Raycast({3.0f, 0.0f}, Vector2::left()).collider, farBox);
    RaycastHit2D inside = Physics2D::Raycast({0.0f, 6.0f}, Vector2::right());
    EXPECT_EQ(inside.collider, lineCircle);
    EXPECT_EQ(inside.distance, 0.0f);
}

TEST_F(PhysicsTest, BodiesAndTransformsFollowEachOther) {
    Physics2D::gravity = {0.0f, 0.0f};
    Time::fixedDeltaTime = 0.02f;
    GameObject* root = GameObject::Create("ScrollRoot");
    GameObject* plat = Platform(1.0f);
    plat->transform()->SetParent(root->transform());
    auto* rb = plat->GetComponent<Rigidbody2D>();

    // The kinematic move lands exactly on its target in one step and leaves velocity alone.
    rb->MovePosition({1.5f, 1.0f});
    Physics2D::Simulate(0.02f);
    EXPECT_EQ(plat->transform()->position().x, 1.5f);
    EXPECT_EQ(rb->velocity, Vector2());
    rb->MovePosition({-1.5f, 1.0f});  // farther than Box2D moves a body in one step
    Physics2D::Simulate(0.02f);
    EXPECT_EQ(plat->transform()->position().x, -1.5f);

    // Moving the parent moves the body: a point query finds it at its new place.
    root->transform()->SetPosition({0.0f, -3.0f, 0.0f});
    Physics2D::Simulate(0.02f);
    EXPECT_NEAR(plat->transform()->position().y, -2.0f, 1e-5f);
    EXPECT_EQ(Physics2D::OverlapPoint({-1.5f, -2.0f}), plat->GetComponent<BoxCollider2D>());

    // A dynamic body with velocity writes its pose back; gravity scale and frozen axes apply.
    Physics2D::gravity = {0.0f, -10.0f};
    GameObject* ball = Avatar({5.0f, 5.0f}, {2.0f, 0.0f});
    auto* ballRb = ball->GetComponent<Rigidbody2D>();
    ballRb->constraints = RigidbodyConstraints2D::FreezePositionY;
    for (int i = 0; i < 50; ++i) Physics2D::Simulate(0.02f);
    EXPECT_NEAR(ball->transform()->position().x, 7.0f, 1e-3f);
    EXPECT_EQ(ball->transform()->position().y, 5.0f);
    ballRb->constraints = RigidbodyConstraints2D::None;
    ballRb->velocity = {};
    ballRb->gravityScale = 0.0f;
    for (int i = 0; i < 50; ++i) Physics2D::Simulate(0.02f);
    EXPECT_NEAR(ball->transform()->position().y, 5.0f, 1e-5f);
    ballRb->gravityScale = 1.0f;
    for (int i = 0; i < 50; ++i) Physics2D::Simulate(0.02f);
    EXPECT_NEAR(ballRb->velocity.y, -10.0f, 1e-3f);
    EXPECT_LT(ball->transform()->position().y, 0.5f);
}

// A collider on a child object hangs on the parent's body, at the child's place, and its
// contacts reach the body's object as well.
TEST_F(PhysicsTest, ChildColliderMovesWithTheParentBody) {
    Physics2D::gravity = {0.0f, -10.0f};
    Time::fixedDeltaTime = 0.02f;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetLocalScale({20.0f, 1.0f, 1.0f});  // top face at y 0.5
    ground->AddComponent<BoxCollider2D>();
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({0.0f, 3.0f, 0.0f});
    body->AddComponent<Rigidbody2D>()->freezeRotation = true;
    auto* bodyRec = body->AddComponent<Recorder>();
    GameObject* foot = GameObject::Create("Foot");
    foot->transform()->SetParent(body->transform());
    foot->transform()->SetLocalPosition({1.0f, -1.0f, 0.0f});
    foot->transform()->SetLocalScale({0.5f, 0.5f, 1.0f});
    auto* footCircle = foot->AddComponent<CircleCollider2D>();  // radius 0.25
    EXPECT_EQ(footCircle->attachedRigidbody(), body->GetComponent<Rigidbody2D>());

    ASSERT_TRUE(StepUntil([&] { return bodyRec->enters > 0; }, 200));
    Step(20);
    EXPECT_NEAR(body->transform()->position().y, 0.5f + 0.25f + 1.0f,
                0.03f);  // resting on the foot
    EXPECT_NEAR(foot->transform()->position().x, 1.0f, 1e-4f);
    EXPECT_EQ(Physics2D::OverlapPoint({1.0f, 0.75f}), footCircle);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 1.75f}), nullptr);  // the body itself has no shape
}

}  // namespace
