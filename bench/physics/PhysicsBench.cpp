// Cost of the play field's physics (an avatar resting on one of three swinging platforms,
// two walls and a page of UI colliders), of a UI point query, of a frame of tweens and of a
// localised lookup.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/text/Localisation.h"
#include "platform/tween/Tween.h"

using namespace platform;

namespace {

// Moves a kinematic platform from side to side on each physics step. The x target is sin(phase) *
// 1.5, so it stays within 1.5 of the centre, and y is read back from the body so the height is
// kept.
struct Swing : Component {
    float phase = 0.0f;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody2D>();
        phase += Time::deltaTime;
        rb->MovePosition({std::sin(phase) * 1.5f, rb->position().y});
    }
};

struct Counter : Component {
    int stays = 0;
    void OnCollisionStay2D(const Collision2D&) override { ++stays; }
};

// Adds the field to whatever the engine already holds, so callers reset the engine first. It also
// sets the global gravity. With uiColliders at 0 there are no buttons.
void BuildPlayField(int uiColliders) {
    Physics2D::gravity = {0.0f, -10.0f};
    for (int i = 0; i < 3; ++i) {
        GameObject* p = GameObject::Create("Plat");
        p->tag = "Plat";
        p->transform()->SetPosition({0.0f, 1.0f + 4.0f * i, 0.0f});
        p->transform()->SetLocalScale({2.5f, 0.5f, 0.5f});
        auto* rb = p->AddComponent<Rigidbody2D>();
        rb->bodyType = RigidbodyType2D::Kinematic;
        rb->freezeRotation = true;
        p->AddComponent<BoxCollider2D>();
        // Phases of 0, 1 and 2 radians keep the three platforms out of step. The lowest, at y = 1,
        // starts near x = 0, under the avatar.
        p->AddComponent<Swing>()->phase = i;
    }
    for (float x : {-2.5f, 2.5f}) {
        GameObject* w = GameObject::Create("Wall");
        w->tag = "Wall";
        w->transform()->SetPosition({x, 4.0f, 0.0f});
        w->transform()->SetLocalScale({0.5f, 20.0f, 1.0f});
        w->AddComponent<BoxCollider2D>();
    }
    GameObject* a = GameObject::Create("Player");
    a->transform()->SetPosition({0.0f, 1.5f, 0.0f});
    a->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    a->AddComponent<Rigidbody2D>()->freezeRotation = true;
    a->AddComponent<CircleCollider2D>();
    a->AddComponent<Counter>();
    const int ui = LayerMask::NameToLayer("UI");
    for (int i = 0; i < uiColliders; ++i) {
        GameObject* b = GameObject::Create("Button");
        b->layer = ui;
        // Rows of eight, 0.5 apart, starting at y = 100, far above the play field so the avatar
        // never meets them. Button 13 is column 5 of row 1: x = 0.5, y = 100.5.
        b->transform()->SetPosition({-2.0f + (i % 8) * 0.5f, 100.0f + (i / 8) * 0.5f, 0.0f});
        b->transform()->SetLocalScale({0.4f, 0.4f, 1.0f});
        b->AddComponent<BoxCollider2D>();
    }
}

}  // namespace

// One engine frame with exactly one physics step in it (contacts and write-back included).
static void BM_PlayFieldFrame(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    BuildPlayField(static_cast<int>(state.range(0)));
    // Equal to the 1/40 s frame stepped below; another value would break the one physics step per
    // frame.
    Time::fixedDeltaTime = 0.025f;
    for (int i = 0; i < 40; ++i) e.Step(1.0 / 40);  // the avatar settles on its platform
    for (auto _ : state) e.Step(1.0 / 40);
    e.Reset();
}
// The two runs differ only in their UI colliders, so the gap between them is what 40 idle buttons
// cost a frame.
BENCHMARK(BM_PlayFieldFrame)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

static void BM_UIPointQuery(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    BuildPlayField(40);
    // Built outside the loop so that the layer name lookup is not timed.
    const uint32_t mask = LayerMask::GetMask({"UI"});
    e.Step(1.0 / 40);
    // The point lies 0.1 right of the centre of button 20 (column 4, row 2, at x = 0, y = 101).
    for (auto _ : state) benchmark::DoNotOptimize(Physics2D::OverlapPoint({0.1f, 101.0f}, mask));
    e.Reset();
}
BENCHMARK(BM_UIPointQuery)->Unit(benchmark::kMicrosecond);

// A frame with this many running transform tweens.
static void BM_TweenFrame(benchmark::State& state) {
    Engine& e = Engine::Instance();
    e.Reset();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Transform* t = GameObject::Create("t")->transform();
        // At 1/40 s a frame, a million seconds lasts 40 million frames, so no tween finishes while
        // the loop is timed.
        DOScale(t, 2.0f, 1.0e6f).SetEase(Ease::OutElastic);
    }
    e.Step(1.0 / 40);
    for (auto _ : state) e.Step(1.0 / 40);
    // Counts one item per tween per frame, so the 100 and 1000 runs can be compared per tween.
    state.SetItemsProcessed(state.iterations() * n);
    e.Reset();
}
BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_LocalisedLookup(benchmark::State& state) {
    // Set once before the loop, so only the lookup is timed.
    Localisation::SetLanguage("fr");
    for (auto _ : state) benchmark::DoNotOptimize(Localisation::Get("Tap To Start"));
}
BENCHMARK(BM_LocalisedLookup);
