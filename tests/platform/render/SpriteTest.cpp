// Sprite meshes: nine-sliced sprites and the tight outlines that skip clear texels.
#include "tests/platform/render/RenderTest.h"

#include "platform/core/Engine.h"
#include "platform/render/Material.h"

using namespace platform;
using render_test::Near;

namespace {
const Color kBg{0.1f, 0.2f, 0.3f, 1};

// A 12x12 panel with 4-pixel borders: red corners, green edges, blue centre, point-sampled so
// that every screen pixel shows exactly one of them.
std::shared_ptr<Sprite> Panel() {
    static auto tex = [] {
        std::vector<uint8_t> px(12 * 12 * 4, 255);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                int bordersCrossed = (x < 4 || x >= 8) + (y < 4 || y >= 8);
                uint8_t* p = &px[(y * 12 + x) * 4];
                p[0] = bordersCrossed == 2 ? 255 : 0;
                p[1] = bordersCrossed == 1 ? 255 : 0;
                p[2] = bordersCrossed == 0 ? 255 : 0;
            }
        return Texture::Create(12, 12, TextureFormat::RGBA8, px, FilterMode::Point);
    }();
    auto s = Sprite::Create(tex, {0, 0, 12, 12}, {0.5f, 0.5f}, 20);  // a texel is a screen pixel
    s->border = {4, 4, 4, 4};
    return s;
}

struct Counts {
    int red = 0, green = 0, blue = 0;
};
Counts CountColours(const Image& img) {
    Counts c;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color p = img.PixelAt(x, y);
            c.red += Near(p, Color::red());
            c.green += Near(p, Color::green());
            c.blue += Near(p, Color::blue());
        }
    return c;
}
}  // namespace

class SpriteTest : public render_test::RenderTest {};

TEST_F(SpriteTest, SlicedCornersKeepTheirPixelSizeAtAnySize) {
    MakeCamera(kBg);
    auto panel = Panel();
    SpriteRenderer* sr = MakeSquare({0, 4, 0}, Color::white());
    sr->sprite = panel.get();
    sr->drawMode = SpriteDrawMode::Sliced;
    struct Case {
        Vector2 size;  // units, 20 px each
        int red, green, blue;
    };
    const Case cases[] = {
        {{2, 1}, 4 * 16, 2 * 32 * 4 + 2 * 4 * 12, 32 * 12},  // 40 x 20 px
        {{3, 2},
         4 * 16,
         2 * 52 * 4 + 2 * 4 * 32,
         52 * 32},                     // 60 x 40 px: only edges and centre grow
        {{0.4f, 0.4f}, 4 * 16, 0, 0},  // 8 x 8: the corners alone
        {{0.2f, 0.2f}, 4 * 4, 0, 0},   // 4 x 4: corners shrink to fit
    };
    for (const Case& c : cases) {
        sr->size = c.size;
        Counts n = CountColours(Frame());
        EXPECT_EQ(n.red, c.red) << c.size.x << "x" << c.size.y;
        EXPECT_EQ(n.green, c.green) << c.size.x << "x" << c.size.y;
        EXPECT_EQ(n.blue, c.blue) << c.size.x << "x" << c.size.y;
    }
    // the corner pixels sit at the corners of the drawn rectangle (60 x 40 px around the centre)
    sr->size = {3, 2};
    Image img = Frame();
    for (auto [x, y] : {std::pair{15, 60}, {18, 63}, {74, 60}, {71, 99}, {15, 99}})
        EXPECT_TRUE(Near(img.PixelAt(x, y), Color::red())) << x << "," << y;
    EXPECT_TRUE(Near(img.PixelAt(14, 60), kBg));
    EXPECT_TRUE(Near(img.PixelAt(19, 64), Color::green()) ||
                Near(img.PixelAt(19, 64), Color::blue()));

    // Simple mode stretches the whole sprite with the transform, corners included.
    sr->drawMode = SpriteDrawMode::Simple;
    sr->transform()->SetLocalScale({5, 10.0f / 3, 1});            // 12 px -> 60 x 40 px
    EXPECT_NEAR(CountColours(Frame()).red, 4 * 20 * 40 / 3, 40);  // 20 x 13.3 px corners
}

TEST_F(SpriteTest, SlicedSpritesBatchWithSimpleOnesAndFollowPivotAndFlip) {
    MakeCamera(kBg);
    auto panel = Panel();
    panel->pivot = {0, 0};
    SpriteRenderer* sliced = MakeSquare({0, 4, 0}, Color::white());
    sliced->sprite = panel.get();
    sliced->drawMode = SpriteDrawMode::Sliced;
    sliced->size = {1, 1};
    SpriteRenderer* plain = MakeSquare({-1.5f, 1, 0}, Color::white());
    plain->sprite = panel.get();
    Image img = Frame();
    EXPECT_EQ(RenderSystem::lastDrawCalls(), 1);
    // pivot at the bottom-left: the panel spans x 0..1, y 4..5
    EXPECT_TRUE(Near(img.PixelAt(Px(0) + 1, Py(4) + 1), Color::red()));
    EXPECT_TRUE(Near(img.PixelAt(Px(0) + 10, Py(4) + 10), Color::blue()));
    EXPECT_TRUE(Near(img.PixelAt(Px(0) - 2, Py(4) + 10), kBg));
    sliced->flipX = true;  // mirrored about the pivot: x -1..0
    img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(0) - 10, Py(4) + 10), Color::blue()));
    EXPECT_TRUE(Near(img.PixelAt(Px(0) + 2, Py(4) + 10), kBg));
    // a size of zero draws nothing
    sliced->size = {0, 1};
    EXPECT_FALSE(sliced->HasContent());
}

TEST_F(SpriteTest, TightOutlinesOnlyWhereClearTexelsCannotShow) {
    // A small opaque square in the middle of a large clear cell whose clear texels are white:
    // a tight rectangle skips them.
    const int n = 64;
    std::vector<uint8_t> px(n * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            px[(y * n + x) * 4 + 3] = x >= 16 && x < 48 && y >= 16 && y < 48 ? 255 : 0;
    auto tex = Texture::Create(n, n, TextureFormat::RGBA8, px);
    auto tight = Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f}, 16);
    auto full = Sprite::Create(tex, {0, 0, 64, 64}, {0.5f, 0.5f}, 16);
    full->meshType = Sprite::MeshType::FullRect;
    ASSERT_EQ(tight->outline().size(), 4u);
    EXPECT_LT(tight->outline()[2].x - tight->outline()[0].x, 0.6f);

    // the same pixels as the whole rectangle, with alpha blending and with a shader that does
    // not weigh by alpha (where the clear texels do show)
    Shader opaque("Test/Opaque", DeviceProgram::Sprite, BlendMode::Opaque, {});
    std::shared_ptr<Material> materials[] = {nullptr, Material::Create(&opaque)};
    for (auto& m : materials) {
        Engine::Instance().Reset();
        MakeCamera(kBg);
        SpriteRenderer* sr = MakeSquare({0.3f, 4.2f, 0}, {1, 0.5f, 0.25f, 1});
        if (m) sr->SetSharedMaterial(m);
        sr->transform()->SetEulerAngles({0, 0, 20});
        sr->sprite = tight.get();
        Image a = Frame();
        sr->sprite = full.get();
        Image b = Frame();
        int differing = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i)
            differing += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 1;
        EXPECT_EQ(differing, 0) << (m ? "opaque shader" : "alpha blend");
    }
}
