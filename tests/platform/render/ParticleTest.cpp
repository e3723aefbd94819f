// Particle systems and trails: emission counts, control, determinism and drawing.
#include "tests/platform/render/RenderTest.h"

#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;
using render_test::Near;

class ParticleTest : public render_test::RenderTest {
  protected:
    ParticleSystem* MakeSystem(float rate, bool play = true) {
        auto* go = GameObject::Create("particles");
        go->transform()->SetPosition({0, 4, 0});
        ConstructionScope scope;  // set fields before it wakes, as a template would
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = play;
        ps->main.startLifetime = 5.0f;
        ps->main.startSpeed = 0.0f;
        ps->emission.rateOverTime = rate;
        return ps;
    }
};

TEST_F(ParticleTest, EmitsTheExpectedCount) {
    ParticleSystem* ps = MakeSystem(10);
    ps->emission.bursts.push_back({0.0f, 7});
    ps->emission.bursts.push_back({0.5f, 3, 2, 0.25f});  // at 0.5 and 0.75
    Step(40);                                            // one second at 1/40 s
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 10 + 7 + 6);
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 28);
    ps->Stop();
    Step(40);
    EXPECT_EQ(ps->particleCount(), 28) << "stopped systems keep their live particles";
    EXPECT_FALSE(ps->isEmitting());
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, LifetimeEmissionSwitchAndMaximum) {
    ParticleSystem* ps = MakeSystem(20);
    ps->main.startLifetime = 0.5f;
    Step(80);  // two seconds: only the last half second survives
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    ps->emission.enabled = false;
    Step(40);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->emission.enabled = true;
    ps->main.maxParticles = 4;
    ps->main.startLifetime = 10.0f;
    Step(40);
    EXPECT_EQ(ps->particleCount(), 4);

    ParticleSystem* idle = MakeSystem(10, false);
    Step(10);
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_EQ(idle->particleCount(), 0);
    idle->Play();
    Step(20);
    EXPECT_EQ(idle->particleCount(), 5);
}

TEST_F(ParticleTest, ASeededRunRepeats) {
    auto run = [&] {
        Engine::Instance().Reset();
        Random::InitState(42);
        ParticleSystem* ps = MakeSystem(30);
        ps->main.startSpeed = MinMaxCurve(1.0f, 3.0f);
        ps->shape.shapeType = ParticleSystemShapeType::Circle;
        Step(20);
        Image img = Frame();
        return img.rgba;
    };
    MakeCamera();
    auto a = run();
    MakeCamera();
    auto b = run();
    EXPECT_EQ(a, b);
}

TEST_F(ParticleTest, DrawsOneCallPerSystemAndShowsItsColour) {
    MakeCamera();
    ParticleSystem* a = MakeSystem(0);
    ParticleSystem* b = MakeSystem(0);
    b->transform()->SetPosition({1, 4, 0});
    a->shape.enabled = b->shape.enabled = false;  // all at the centre
    a->main.startColor = Color::red();
    a->main.startSize = 0.5f;
    a->Emit(30);
    b->Emit(30);
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(4)), Color::red())) << img.PixelAt(Px(0), Py(4));
    EXPECT_TRUE(Near(img.PixelAt(Px(1), Py(4)), Color::white())) << img.PixelAt(Px(1), Py(4));
    // the two systems share the default material and texture: one call
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 1);
    a->SetSharedMaterial(Material::Create("Particles/Alpha Blended"));
    Frame();
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 2);
}

TEST_F(ParticleTest, TrailFollowsAndFades) {
    MakeCamera();
    auto* go = GameObject::Create("trail");
    go->transform()->SetPosition({-2, 4, 0});
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->startWidth = 0.5f;
    trail->endWidth = 0.5f;
    trail->startColor = Color::green();
    trail->endColor = Color::green();
    for (int i = 0; i < 10; ++i) {
        go->transform()->SetPosition({-2 + i * 0.2f, 4, 0});
        Step(1);
    }
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(-1), Py(4)), Color::green()));
    EXPECT_TRUE(Near(img.PixelAt(Px(-1), Py(4.5f)), Color::black()));
    EXPECT_GT(trail->positionCount(), 5);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    Step(30);  // standing still: old points expire
    EXPECT_LE(trail->positionCount(), 1);
}

TEST_F(ParticleTest, ConeDirectionAndSimulationSpace) {
    // A cone emits along local +z; turned by (-90, 0, 0) it emits upward on screen.
    MakeCamera();
    ParticleSystem* ps = MakeSystem(0);
    ps->transform()->SetEulerAngles({-90, 0, 0});
    ps->main.startSpeed = 2.0f;
    ps->shape.angle = 0;
    ps->shape.radius = 0.01f;
    ps->main.startSize = 0.3f;
    ps->main.startColor = Color::green();
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->Emit(10);
    Step(20);  // 0.5 s: one unit up
    Image img = Frame();
    EXPECT_GT(img.PixelAt(Px(0), Py(5)).g, 0.5f);
    EXPECT_LT(img.PixelAt(Px(0), Py(4)).g, 0.05f);
    // world space: moving the emitter leaves its particles where they are
    ps->transform()->SetPosition({1.5f, 4, 0});
    img = Frame();
    EXPECT_GT(img.PixelAt(Px(0), Py(5)).g, 0.5f);
    // local space: they travel with it
    ps->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    ps->Clear();
    ps->transform()->SetPosition({0, 4, 0});
    ps->Emit(10);
    Step(20);
    ps->transform()->SetPosition({1.5f, 4, 0});
    img = Frame();
    EXPECT_LT(img.PixelAt(Px(0), Py(5)).g, 0.05f);
    EXPECT_GT(img.PixelAt(Px(1.5f), Py(5)).g, 0.5f);
}

TEST_F(ParticleTest, GravityPullsDownAndLifetimeModulesShrinkAndFade) {
    MakeCamera();
    ParticleSystem* ps = MakeSystem(0);
    ps->shape.enabled = false;
    ps->main.startSpeed = 0.0f;
    ps->main.gravityModifier = 1.0f;
    ps->Emit(1);
    ps->Simulate(0.5f);  // about 9.81 x 0.5^2 / 2 = 1.23 units down, then one more frame
    Image img = Frame();
    EXPECT_GT(img.PixelAt(Px(0), Py(4 - 1.4f)).r, 0.3f);
    EXPECT_LT(img.PixelAt(Px(0), Py(4)).r, 0.05f);

    ps->Clear();
    ps->main.gravityModifier = 0;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.end = {1, 1, 1, 0};
    ps->Emit(1);
    EXPECT_GT(Frame().PixelAt(Px(0), Py(4)).r, 0.5f);
    ps->Simulate(4.85f);  // near the end of its five-second life: tiny and faded
    EXPECT_LT(Frame().PixelAt(Px(0), Py(4)).r, 0.1f);
    EXPECT_EQ(ps->particleCount(), 1);
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 0);
}

// A system given an atlas sprite shows that sprite's rectangle, and joins the draw call of a
// sprite of the same atlas beside it in the drawing order.
TEST_F(ParticleTest, ASpriteOfAnAtlasIsShownAndBatchesWithTheAtlasSprites) {
    MakeCamera();
    std::vector<uint8_t> px(16 * 8 * 4, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &px[(y * 16 + x) * 4];
            p[1] = x < 8 ? 0 : 255;  // red left half, green right half
            p[0] = x < 8 ? 255 : 0;
            p[2] = 0;
        }
    auto atlas = Texture::Create(16, 8, TextureFormat::RGBA8, px);
    auto green = Sprite::Create(atlas, {8, 0, 8, 8}, {0.5f, 0.5f}, 8);
    auto red = Sprite::Create(atlas, {0, 0, 8, 8}, {0.5f, 0.5f}, 8);
    auto mat = Material::Create("Particles/Alpha Blended");
    mat->SetMainTexture(Texture::SoftCircle());
    ParticleSystem* ps = MakeSystem(0);
    ps->shape.enabled = false;
    ps->main.startSize = 0.5f;
    ps->SetSharedMaterial(mat);
    ps->sprite = green.get();
    ps->Emit(1);
    auto* go = GameObject::Create("square");
    go->transform()->SetPosition({1, 4, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = red.get();
    sr->SetSharedMaterial(mat);
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(4)), Color::green())) << img.PixelAt(Px(0), Py(4));
    EXPECT_TRUE(Near(img.PixelAt(Px(1), Py(4)), Color::red())) << img.PixelAt(Px(1), Py(4));
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 1);
    ps->sprite = nullptr;  // the material's own texture, a call of its own
    Frame();
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 2);
}
