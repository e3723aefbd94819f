// Cameras, sprites, layers and shared materials, checked on frames read back from an
// offscreen context.
#include "tests/platform/render/RenderTest.h"

#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using render_test::Near;

namespace {
const Color kBg{0.1f, 0.2f, 0.3f, 1};
}

class SceneTest : public render_test::RenderTest {};

TEST_F(SceneTest, RedSpriteLandsOnThePixelsTheCameraPutsItOn) {
    MakeCamera(kBg);
    MakeSquare({1, 2, 0}, Color::red());  // covers x 0.5..1.5, y 1.5..2.5
    Image img = Frame();
    ASSERT_EQ(img.width, render_test::kW);
    ASSERT_EQ(img.height, render_test::kH);
    EXPECT_TRUE(Near(img.PixelAt(Px(1), Py(2)), Color::red())) << img.PixelAt(Px(1), Py(2));
    EXPECT_TRUE(Near(img.PixelAt(Px(0.5f) + 1, Py(1.5f) + 1), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(Px(1.5f) - 1, Py(2.5f) - 1), Color::red()));
    for (auto [x, y] : {std::pair{Px(0.5f) - 2, Py(2)},
                        {Px(1.5f) + 1, Py(2)},
                        {Px(1), Py(1.5f) - 2},
                        {Px(1), Py(2.5f) + 1}})
        EXPECT_TRUE(Near(img.PixelAt(x, y), kBg)) << x << "," << y << " " << img.PixelAt(x, y);
    int red = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) red += Near(img.PixelAt(x, y), Color::red(), 0.1f);
    EXPECT_EQ(red, 400);  // one unit is 20 px across

    // Moving the camera right by one unit moves the sprite left by 20 px; a larger
    // orthographic size shrinks it.
    Camera::main()->transform()->SetPosition({1, 4, -10});
    img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(2)), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(Px(1), Py(2)), kBg));
    Camera::main()->orthographicSize = 8;  // 10 px per unit, centred at (1, 4)
    img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(45, 60), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(45, 68), kBg));
}

TEST_F(SceneTest, ViewportRectConfinesTheCameraAndItsClear) {
    Camera* cam = MakeCamera(kBg);
    cam->rect = {0.5f, 0, 0.5f, 1};  // right half: 45 x 160 px, aspect 45/160
    MakeSquare({0, 4, 0}, Color::green(), 0.5f);
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(10, 80), Color::black()));  // outside the viewport: untouched
    EXPECT_TRUE(Near(img.PixelAt(50, 10), kBg));
    // the view centre is the viewport's centre; height still spans y 0..8 (20 px per unit)
    EXPECT_TRUE(Near(img.PixelAt(67, 80), Color::green()));
    EXPECT_TRUE(Near(img.PixelAt(67, 80 + 3), Color::green()));
    EXPECT_TRUE(Near(img.PixelAt(67, 80 + 7), kBg));
    EXPECT_EQ(cam->pixelWidth(), 45);
    EXPECT_EQ(cam->pixelHeight(), 160);
    // screen to world honours the viewport
    Vector3 w = cam->ScreenToWorldPoint({67.5f, 80, 10});
    EXPECT_NEAR(w.x, 0, 1e-4);
    EXPECT_NEAR(w.y, 4, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
}

TEST_F(SceneTest, CullingMaskSplitsThePlayfieldAndTheUiCamera) {
    int ui = LayerMask::NameToLayer("UI");
    ASSERT_EQ(ui, 5);
    Camera* main = MakeCamera(kBg);
    main->cullingMask = ~(1u << ui);
    MakeSquare({-1, 4, 0}, Color::red());
    MakeSquare({1, 4, 0}, Color::blue(), 1.0f, ui);
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(-1), Py(4)), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(Px(1), Py(4)), kBg)) << "the UI layer is not the main camera's";

    // A UI camera over it (greater depth, keeps what is drawn) shows only the UI layer.
    auto* go = GameObject::Create("UICamera");
    go->transform()->SetPosition({0, 4, -10});
    auto* uiCam = go->AddComponent<Camera>();
    uiCam->orthographicSize = 4;
    uiCam->depth = 1;
    uiCam->clearFlags = CameraClearFlags::Depth;
    uiCam->cullingMask = 1u << ui;
    img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(1), Py(4)), Color::blue()));
    EXPECT_TRUE(Near(img.PixelAt(Px(-1), Py(4)), Color::red()));
    EXPECT_EQ(Camera::main(), main);
    EXPECT_EQ(Camera::allCameras().back(), uiCam);
}

TEST_F(SceneTest, SharedMaterialChangeReachesEverySpriteInTheSameFrame) {
    MakeCamera(kBg);
    auto shared = Material::Create("Sprites/Default");
    std::vector<SpriteRenderer*> sprites;
    for (float x : {-1.5f, 0.0f, 1.5f}) {
        auto* sr = MakeSquare({x, 4, 0}, Color::white());
        sr->SetSharedMaterial(shared);
        sprites.push_back(sr);
    }
    SpriteRenderer* own = MakeSquare({0, 6, 0}, Color::white());
    own->SetSharedMaterial(shared);
    own->material()->SetColor("_Color", Color::green());  // its own copy from now on
    shared->SetColor("_Color", Color::blue());
    Image img = Frame();
    for (float x : {-1.5f, 0.0f, 1.5f})
        EXPECT_TRUE(Near(img.PixelAt(Px(x), Py(4)), Color::blue())) << x;
    EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(6)), Color::green()));
    EXPECT_EQ(sprites[0]->sharedMaterial(), shared.get());
    EXPECT_NE(own->sharedMaterial(), shared.get());
    // the three shared sprites and the instance differ only in colour: one draw for all four
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 1);

    shared->SetColor(Shader::PropertyToID("_Color"), Color::red());
    img = Frame();
    for (float x : {-1.5f, 0.0f, 1.5f})
        EXPECT_TRUE(Near(img.PixelAt(Px(x), Py(4)), Color::red())) << x;
}

TEST_F(SceneTest, SpritesOfOneAtlasAndMaterialDrawInOneCallWhateverTheirOrderOfCreation) {
    MakeCamera(kBg);
    auto other = Material::Create("Particles/Additive");
    for (int i = 0; i < 200; ++i) {
        auto* sr =
            MakeSquare({-2 + (i % 20) * 0.2f, 0.5f + (i / 20) * 0.7f, 0}, Color::white(), 0.1f);
        if (i % 2) sr->SetSharedMaterial(other);
    }
    Frame();
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 2);  // one per blend

    // sortingOrder wins over batching: interleaved orders split the batches
    int i = 0;
    for (Renderer* r : Renderer::Enabled()) r->sortingOrder = (i++ % 4);
    Frame();
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 4);
}

// Neighbours in the drawing order that differ only in their material's colour, or in drawing
// plain white instead of a texture, share a draw call and still show their own colours; what
// cannot share one (another blend, a cut-off that can fail) does not.
TEST_F(SceneTest, NeighboursThatDifferOnlyInColourOrWhiteShareADrawCall) {
    MakeCamera(kBg);
    std::vector<uint8_t> px(8 * 8 * 4, 255);
    for (size_t i = 0; i < px.size(); i += 4) px[i + 1] = 0;  // magenta texels
    auto tex = Texture::Create(8, 8, TextureFormat::RGBA8, std::move(px));
    auto textured = Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f}, 8);
    struct Case {
        const char* shader;
        Color materialColor;
        bool textured;
        Color expected;
    };
    const Case cases[] = {
        {"Sprites/Default", Color::white(), true, Color::magenta()},
        {"Sprites/Default", Color(0, 1, 0, 1), false, Color(0, 1, 0, 1)},
        {"Unlit/Color", Color(1, 0, 0, 1), true, Color(1, 0, 0, 1)},
        {"Unlit/Transparent", Color(0, 0, 1, 0.5f), false,
         Color(kBg.r * 0.5f, kBg.g * 0.5f, kBg.b * 0.5f + 0.5f, 1)},
        {"Unlit/Cutoff", Color(1, 1, 0, 1), false, Color(1, 1, 0, 1)},  // white never cuts
    };
    std::vector<SpriteRenderer*> srs;
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        SpriteRenderer* sr = MakeSquare({-1.8f + i * 0.9f, 4, 0}, Color::white(), 0.8f);
        if (c.textured) sr->sprite = textured.get();
        auto m = Material::Create(c.shader);
        m->SetColor("_Color", c.materialColor);
        sr->SetSharedMaterial(m);
        sr->sortingOrder = i;  // this order, whatever the materials
        srs.push_back(sr);
    }
    Image img = Frame();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(img.PixelAt(Px(-1.8f + i * 0.9f), Py(4)), cases[i].expected))
            << cases[i].shader << " " << i;
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 1);

    // A cut-off on a texture may discard texels, and an additive sprite blends otherwise: each
    // is a draw of its own between the others.
    srs[1]->sharedMaterial()->SetShader(Shader::Find("Particles/Additive"));
    srs[3]->sprite = textured.get();
    srs[3]->sharedMaterial()->SetShader(Shader::Find("Unlit/Cutoff"));
    Frame();
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 5);
}

TEST_F(SceneTest, SortingOrderAndDistanceDecideWhatIsOnTop) {
    MakeCamera(kBg);
    SpriteRenderer* a = MakeSquare({0, 4, 0}, Color::red());
    SpriteRenderer* b = MakeSquare({0, 4, 0}, Color::blue());
    a->sortingOrder = 1;
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), Color::red()));
    a->sortingOrder = 0;
    a->transform()->SetPosition({0, 4, -1});  // nearer the camera: drawn last
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), Color::red()));
    b->transform()->SetPosition({0, 4, -2});
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), Color::blue()));
    b->gameObject()->SetActive(false);
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), Color::red()));
    a->SetEnabled(false);
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0), Py(4)), kBg));
}

TEST_F(SceneTest, FlipMirrorsAboutThePivot) {
    MakeCamera(kBg);
    auto sprite = Sprite::Create(Texture::White(), {0, 0, 4, 4}, {0, 0}, 4);  // pivot bottom-left
    SpriteRenderer* sr = MakeSquare({0, 4, 0}, Color::red());
    sr->sprite = sprite.get();
    EXPECT_TRUE(Near(Frame().PixelAt(Px(0.5f), Py(4.5f)), Color::red()));
    sr->flipX = true;
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(-0.5f), Py(4.5f)), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(Px(0.5f), Py(4.5f)), kBg));
}

TEST_F(SceneTest, ResolutionScaleRendersSmallerAndScalesUp) {
    MakeCamera(kBg);
    MakeSquare({1, 2, 0}, Color::red());
    RenderSettings::resolutionScale = 0.5f;
    Image img = Frame();
    EXPECT_EQ(img.width, render_test::kW);  // still presented at the window's size
    EXPECT_TRUE(Near(img.PixelAt(Px(1), Py(2)), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(Px(1) + 20, Py(2)), kBg));
}

TEST_F(SceneTest, ShadersOfTheGameShowTheirColours) {
    // One full-screen quad per case over a mid-grey background; the pixel at two heights.
    struct Case {
        const char* shader;
        const char* property;
        Color value;
        Color expectTop, expectBottom;
    };
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    const Case cases[] = {
        {"Sprites/Default", "_Color", {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}},
        {"Sprites/Default",
         "_Color",
         {0, 0, 0, 0.5f},
         {0.25f, 0.25f, 0.25f, 1},
         {0.25f, 0.25f, 0.25f, 1}},
        // additive doubles the tint (0.5 is neutral), alpha included: 0.5 + 1 x 0.4
        {"Particles/Additive",
         "_TintColor",
         {0.5f, 0.5f, 0.5f, 0.2f},
         {0.9f, 0.9f, 0.9f, 1},
         {0.9f, 0.9f, 0.9f, 1}},
        {"Hidden/Invert", "_Color", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {"Unlit/Color", "_Color", {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"Custom/CoverGradient", "_gColor2", {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}},
    };
    MakeCamera(grey);
    auto* go = GameObject::Create("overlay");
    go->transform()->SetPosition({0, 4, 0});
    go->AddComponent<MeshFilter>()->mesh = Mesh::Quad(4.5f, 8);
    auto* mr = go->AddComponent<MeshRenderer>();
    for (const Case& c : cases) {
        auto m = Material::Create(c.shader);
        m->SetColor(c.property, c.value);
        if (std::string(c.shader) == "Custom/CoverGradient") m->SetColor("_gColor1", Color::red());
        mr->SetSharedMaterial(m);
        Image img = Frame();
        EXPECT_TRUE(Near(img.PixelAt(45, 157), c.expectTop, 0.03f))
            << c.shader << " top " << img.PixelAt(45, 157);
        EXPECT_TRUE(Near(img.PixelAt(45, 2), c.expectBottom, 0.03f))
            << c.shader << " bottom " << img.PixelAt(45, 2);
    }
}

TEST_F(SceneTest, InversionOverlayFollowsItsRate) {
    const Color bg{0.2f, 0.4f, 0.6f, 1};
    MakeCamera(bg);
    auto* go = GameObject::Create("invert");
    go->transform()->SetPosition({0, 4, -5});
    go->AddComponent<MeshFilter>()->mesh = Mesh::Quad(5, 9);
    auto inv = Material::Create("Hidden/Invert");
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(inv);
    for (float rate : {0.0f, 0.5f, 1.0f}) {
        float x = rate * rate * rate * rate * rate;  // the game drives it with a quintic ease-in
        inv->SetColor("_Color", {x, x, x, x});
        Color got = Frame().PixelAt(45, 80);
        Color want{x * (1 - bg.r) + bg.r * (1 - x), x * (1 - bg.g) + bg.g * (1 - x),
                   x * (1 - bg.b) + bg.b * (1 - x), 1};
        EXPECT_TRUE(Near(got, want)) << rate << " " << got;
    }
    inv->SetColor("_Color", {1, 1, 1, 1});
    EXPECT_TRUE(Near(Frame().PixelAt(45, 80), {0.8f, 0.6f, 0.4f, 1}));
    // faded out to nothing, the overlay is not drawn at all; a clear sprite neither
    inv->SetColor("_Color", {0, 0, 0, 0});
    MakeSquare({0, 4, 0}, Color::white())->SetSharedMaterial(Material::Create("Sprites/Default"));
    Renderer::Enabled().back()->sharedMaterial()->SetColor("_Color", {1, 1, 1, 0});
    EXPECT_TRUE(Near(Frame().PixelAt(45, 80), bg));
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 0);
}

TEST_F(SceneTest, CutoffRingHidesTheUnfilledPart) {
    MakeCamera(kBg);
    auto* go = GameObject::Create("ring");
    go->transform()->SetPosition({0, 4, 0});
    go->AddComponent<MeshFilter>()->mesh = Mesh::Ring(1.0f, 2.0f);
    auto m = Material::Create("Unlit/Cutoff");
    m->SetMainTexture(Texture::Ramp());
    m->SetColor("_Color", Color::white());
    m->SetFloat("_Cutoff", 0.5f);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    Image img = Frame();
    // u runs clockwise from the top: the right side is the first quarter (hidden), the left
    // side the third (shown)
    EXPECT_TRUE(Near(img.PixelAt(Px(1.5f), Py(4)), kBg));
    EXPECT_TRUE(Near(img.PixelAt(Px(-1.5f), Py(4)), Color::white()));
    EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(4)), kBg)) << "the hole";
    m->SetFloat("_Cutoff", 0.0f);
    EXPECT_TRUE(Near(Frame().PixelAt(Px(1.5f), Py(4)), Color::white()));
}

TEST_F(SceneTest, ScreenshotWritesThePngOfTheLastFrame) {
    MakeCamera(kBg);
    MakeSquare({1, 2, 0}, Color::red());
    Step(1);
    std::string path = test_support::ProcessTempDir() + "render_shot.png";
    ASSERT_TRUE(RenderSystem::Screenshot(path));
    auto tex = Texture::Load(path);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), render_test::kW);
    EXPECT_EQ(tex->height(), render_test::kH);
    // PNG rows are top first
    const uint8_t* p =
        &tex->pixels()[((render_test::kH - 1 - Py(2)) * render_test::kW + Px(1)) * 4];
    EXPECT_GT(p[0], 240);
    EXPECT_LT(p[1], 15);
    EXPECT_FALSE(RenderSystem::Screenshot("/nonexistent-dir/x.png"));
    EXPECT_EQ(CountLogs(LogLevel::Error, "cannot write"), 1);
}
