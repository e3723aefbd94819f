/*
 * Builds a repeatable test scene from code alone and moves parts of it as a function of time.
 * BuildDemoScene adds the pieces its options ask for, and collects the sprites, texts and particle
 * systems in the DemoScene it returns. Placement comes from index arithmetic rather than random
 * numbers, so equal options give an equal layout. AnimateDemoScene then works on that result,
 * reaching the avatar by name and the sprites through the stored pointers.
 */
#include "platform/render/demo/DemoScene.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

using namespace platform;

namespace render_demo {

namespace {
// A 256x64 atlas of four white shapes with soft edges: disc, rounded square, ring, diamond.
std::shared_ptr<Texture> ShapesAtlas() {
    const int n = 64;
    std::vector<uint8_t> px(4 * n * n * 4, 255);
    for (int cell = 0; cell < 4; ++cell)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Texel centres are mapped to -1..1 across the cell. Below, d is a distance to the
                // shape's edge, negative inside and positive outside.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy), d = 0;
                switch (cell) {
                    case 0:
                        d = r - 0.9f;
                        break;
                    case 1:
                        d = std::max(std::fabs(dx), std::fabs(dy)) - 0.85f;
                        break;
                    case 2:
                        // A band 0.2 to either side of radius 0.7, so the ring runs from 0.5 to
                        // 0.9.
                        d = std::fabs(r - 0.7f) - 0.2f;
                        break;
                    case 3:
                        d = (std::fabs(dx) + std::fabs(dy)) - 0.95f;
                        break;
                }
                // One unit of d is 32 texels, so alpha is 0.5 on the edge and goes from 1 to 0
                // over about one texel: d = 1/64 already gives 0.
                float a = std::clamp(0.5f - d * n * 0.5f, 0.0f, 1.0f);
                // A row is four cells wide, hence the stride of 4 * n texels. Cell 2 starts at
                // texel 128 of each row; the colour bytes stay 255, so shapes can be tinted.
                px[(static_cast<size_t>(y) * 4 * n + cell * n + x) * 4 + 3] =
                    static_cast<uint8_t>(a * 255);
            }
    auto t = Texture::Create(4 * n, n, TextureFormat::RGBA8, std::move(px));
    t->name = "demo shapes";
    return t;
}
}  // namespace

namespace {
using Shapes = std::vector<std::shared_ptr<Sprite>>;

// The four shapes of the atlas as sprites, made once.
const Shapes& ShapeSprites() {
    static auto atlas = ShapesAtlas();
    // Static because the renderers are given bare pointers from get(); this list is what keeps the
    // sprites alive for as long as they are drawn.
    static const Shapes shapes = [] {
        Shapes v;
        for (int i = 0; i < 4; ++i)
            v.push_back(Sprite::Create(atlas, {i * 64.0f, 0, 64, 64}, {0.5f, 0.5f}, 64));
        return v;
    }();
    return shapes;
}

Camera* AddPlayfieldCamera(const DemoOptions& o) {
    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 4, -10});
    auto* camera = camGo->AddComponent<Camera>();
    camera->orthographicSize = 4;
    camera->backgroundColor = {0.05f, 0.04f, 0.12f, 1};
    // Every layer but 5, which is left to the camera made in AddUiLayer. The two masks must stay
    // complementary, or the label would be drawn twice or not at all.
    camera->cullingMask = ~(1u << 5);
    if (o.bloom) {
        auto* bloom = camGo->AddComponent<Bloom>();
        bloom->threshold = 0.55f;
        bloom->intensity = 1.2f;
        bloom->blurSize = 2.0f;
        bloom->blurIterations = 2;
        if (o.cheapBloom) bloom->quality = BloomQuality::Cheap;
    }
    return camera;
}

// A cover gradient behind everything.
void AddBackground() {
    auto* bg = GameObject::Create("background");
    // Shares the camera's centre at y = 4. At 4.6 by 8.2 the quad reaches past the sprite field,
    // which spans x -2.1 to 2.1 and y 0.2 to 7.8.
    bg->transform()->SetPosition({0, 4, 5});
    bg->AddComponent<MeshFilter>()->mesh = Mesh::Quad(4.6f, 8.2f);
    auto grad = Material::Create("Custom/CoverGradient");
    grad->SetColor("_gColor1", {0.05f, 0.02f, 0.15f, 1});
    grad->SetColor("_gColor2", {0.10f, 0.20f, 0.35f, 1});
    auto* bgr = bg->AddComponent<MeshRenderer>();
    bgr->SetSharedMaterial(grad);
    bgr->sortingOrder = -10;
}

// Platforms: rounded bars sharing one material.
void AddPlatforms() {
    auto plat = Material::Create("Unlit/Color");
    plat->SetColor("_Color", {0.9f, 0.35f, 0.5f, 1});
    for (int i = 0; i < 3; ++i) {
        auto* p = GameObject::Create("platform");
        // The bars climb to the right: (-1, 1), (0, 3.5) and (1, 6).
        p->transform()->SetPosition({-1.0f + i * 1.0f, 1.0f + i * 2.5f, 0});
        p->AddComponent<MeshFilter>()->mesh = Mesh::RoundedBar(1.6f, 0.3f, 0.15f);
        p->AddComponent<MeshRenderer>()->SetSharedMaterial(plat);
    }
}

// Sprites: a field of shapes from one atlas.
void AddSprites(int count, DemoScene& s) {
    const Shapes& shapes = ShapeSprites();
    for (int i = 0; i < count; ++i) {
        auto* go = GameObject::Create("shape");
        // Scatters the sprites without a random generator. Because 97 and 89 share no factor, a
        // position repeats only after 97 * 89 = 8633 sprites. For i = 1, fx is 37/97 and fy is
        // 53/89, which puts the sprite near (-0.5, 4.73).
        float fx = static_cast<float>((i * 37) % 97) / 97.0f,
              fy = static_cast<float>((i * 53) % 89) / 89.0f;
        go->transform()->SetPosition({-2.1f + fx * 4.2f, 0.2f + fy * 7.6f, 0});
        // Seven sizes, from 0.12 up to about 0.29.
        float size = 0.12f + 0.2f * static_cast<float>((i * 13) % 7) / 7.0f;
        go->transform()->SetLocalScale({size, size, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = shapes[static_cast<size_t>(i % 4)].get();
        // Hue runs round the wheel in 24 steps, and every ninth sprite has full brightness while
        // the others stay at 0.7.
        sr->color =
            Color::HSVToRGB(static_cast<float>(i % 24) / 24.0f, 0.6f, i % 9 == 0 ? 1.0f : 0.7f);
        s.sprites.push_back(sr);
    }
}

// The avatar: a bright disc with a trail.
void AddAvatar() {
    // AnimateDemoScene looks this object up by its name, so the two strings must agree.
    auto* avatar = GameObject::Create("avatar");
    avatar->transform()->SetPosition({0, 3.2f, -0.5f});
    avatar->transform()->SetLocalScale({0.5f, 0.5f, 1});
    auto* asr = avatar->AddComponent<SpriteRenderer>();
    asr->sprite = ShapeSprites()[0].get();
    asr->color = {1, 0.95f, 0.8f, 1};
    asr->sortingOrder = 5;
    auto* trail = avatar->AddComponent<TrailRenderer>();
    trail->time = 0.6f;
    trail->startWidth = 0.35f;
    trail->endWidth = 0;
    trail->startColor = {0.4f, 0.9f, 1, 0.9f};
    trail->endColor = {0.4f, 0.9f, 1, 0};
    // One below the disc's order of 5, so the trail lies behind it.
    trail->sortingOrder = 4;
}

void AddTexts(int count, DemoScene& s) {
    const char* lines[] = {"LΞGΞND", "Привет", "Score 128", "Tap To Start", "Ωμέγα", "Pulsehop"};
    for (int i = 0; i < count; ++i) {
        auto* go = GameObject::Create("text");
        // Six rows 1.1 apart; each further set of six is shifted down by 0.15 so that repeated
        // lines do not coincide exactly. For i = 7, y is 7.2 - 1.1 - 0.15 = 5.95.
        go->transform()->SetPosition({0, 7.2f - (i % 6) * 1.1f - (i / 6) * 0.15f, -1});
        auto* t = go->AddComponent<TextMesh>();
        t->text = lines[i % 6];
        t->fontSize = 100;
        // At font size 100 the first line has an em of 0.9 units and the others 0.5.
        t->characterSize = i == 0 ? 0.09f : 0.05f;
        t->anchor = TextAnchor::MiddleCenter;
        t->alignment = TextAlignment::Center;
        t->color = i == 0 ? Color{1, 0.9f, 0.5f, 1} : Color{0.9f, 0.9f, 1, 0.95f};
        t->sortingOrder = 10;
        s.texts.push_back(t);
    }
}

void AddParticleSystems(int count, DemoScene& s) {
    for (int i = 0; i < count; ++i) {
        auto* go = GameObject::Create("particles");
        // Three columns 1.5 apart, with a new row every 3 units: i = 4 lands at x = 0, y = 4.5.
        go->transform()->SetPosition({-1.5f + (i % 3) * 1.5f, 1.5f + (i / 3) * 3.0f, -0.2f});
        go->transform()->SetEulerAngles({-90, 0, 0});  // cone upward
        ConstructionScope scope;
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.startLifetime = MinMaxCurve(0.8f, 1.6f);
        ps->main.startSpeed = MinMaxCurve(0.8f, 2.0f);
        ps->main.startSize = MinMaxCurve(0.08f, 0.25f);
        ps->main.startColor = MinMaxGradient(Color::HSVToRGB(i * 0.21f, 0.7f, 1), {1, 1, 1, 1});
        ps->main.gravityModifier = 0.1f;
        ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
        // With lifetimes of 0.8 to 1.6 seconds, 60 a second comes to roughly 48 to 96 live
        // particles in each system.
        ps->emission.rateOverTime = 60;
        ps->shape.angle = 20;
        ps->shape.radius = 0.2f;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.end = {1, 1, 1, 0};
        ps->sizeOverLifetime.enabled = true;
        ps->sizeOverLifetime.end = 0.3f;
        ps->sortingOrder = 6;
        s.particles.push_back(ps);
    }
}

// A UI camera and a sharp UI label over the bloom.
void AddUiLayer() {
    auto* uiGo = GameObject::Create("UICamera");
    uiGo->transform()->SetPosition({0, 4, -10});
    auto* ui = uiGo->AddComponent<Camera>();
    ui->orthographicSize = 4;
    ui->depth = 1;
    // Clears depth alone, so the playfield picture stays underneath. This camera gets no Bloom
    // component, which keeps the label sharp.
    ui->clearFlags = CameraClearFlags::Depth;
    ui->cullingMask = 1u << 5;
    auto* label = GameObject::Create("ui label");
    // Must match the bit in the mask above; on another layer the playfield camera would draw the
    // label and its bloom would apply.
    label->layer = 5;
    label->transform()->SetPosition({-2.1f, 0.15f, 0});
    auto* lt = label->AddComponent<TextMesh>();
    lt->text = "UI layer: sharp";
    lt->fontSize = 100;
    lt->characterSize = 0.025f;
    lt->anchor = TextAnchor::LowerLeft;
    lt->color = {0.6f, 1, 0.6f, 1};
}
}  // namespace

DemoScene BuildDemoScene(const DemoOptions& o) {
    DemoScene s;
    // Makes the shared atlas and sprites up front, even when no sprites are asked for, so that
    // later steps find them ready.
    ShapeSprites();
    s.camera = AddPlayfieldCamera(o);
    if (o.background) AddBackground();
    if (o.extras) AddPlatforms();
    AddSprites(o.sprites, s);
    if (o.extras) AddAvatar();
    AddTexts(o.texts, s);
    AddParticleSystems(o.particleSystems, s);
    if (o.extras) AddUiLayer();
    return s;
}

void AnimateDemoScene(DemoScene& s, float t) {
    // There is no avatar when the scene was built without extras, hence the test. The position
    // depends on t alone, so calls do not accumulate: x stays within 1.2 of the centre and y
    // between 2.4 and 4.
    if (GameObject* a = GameObject::Find("avatar"))
        a->transform()->SetPosition(
            {1.2f * std::sin(t * 2.3f), 3.2f + 0.8f * std::sin(t * 3.1f), -0.5f});
    // Turns every seventh sprite a quarter turn a second, with its index added in degrees so they
    // are not in step: sprite 7 at t = 2 stands at 187. The stored pointers must still refer to
    // live sprites.
    for (size_t i = 0; i < s.sprites.size(); i += 7)
        s.sprites[i]->transform()->SetEulerAngles({0, 0, t * 90 + i});
}

}  // namespace render_demo
