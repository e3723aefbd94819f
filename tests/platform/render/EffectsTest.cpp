// Post effects on a camera and the effects that read the frame behind them.
#include "tests/platform/render/RenderTest.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/PostEffects.h"

using namespace platform;
using render_test::Near;

class EffectsTest : public render_test::RenderTest {
  protected:
    // Brightest pixel at a given distance (in pixels) to the right of the square's right edge.
    static float GlowAt(const Image& img, int dx) { return img.PixelAt(Px(0.25f) + dx, Py(4)).r; }
};

TEST_F(EffectsTest, BloomSpreadsABrightPixelAndIsOffBelowItsThreshold) {
    Camera* cam = MakeCamera();
    MakeSquare({0, 4, 0}, Color::white(), 0.5f);  // 10 px square on black
    Image plain = Frame();
    EXPECT_TRUE(Near(plain.PixelAt(Px(0.25f) + 4, Py(4)), Color::black()));

    auto* bloom = cam->gameObject()->AddComponent<Bloom>();
    bloom->threshold = 0.5f;
    bloom->intensity = 1.0f;
    bloom->blurSize = 1.5f;
    Image glow = Frame();
    EXPECT_GT(GlowAt(glow, 4), 0.03f) << "glow beyond the edge";
    EXPECT_GT(GlowAt(glow, 4), GlowAt(glow, 12)) << "fading with distance";
    EXPECT_TRUE(Near(glow.PixelAt(5, 5), Color::black())) << "far corners stay dark";

    // a square dimmer than the threshold does not glow
    for (Renderer* r : Renderer::Enabled())
        static_cast<SpriteRenderer*>(r)->color = {0.45f, 0.45f, 0.45f, 1};
    Image dim = Frame();
    EXPECT_LT(GlowAt(dim, 4), 0.01f);
    EXPECT_TRUE(Near(dim.PixelAt(Px(0), Py(4)), {0.45f, 0.45f, 0.45f, 1}));

    // switched per frame by its enabled flag; the cheap mode glows too
    for (Renderer* r : Renderer::Enabled()) static_cast<SpriteRenderer*>(r)->color = Color::white();
    bloom->SetEnabled(false);
    EXPECT_LT(GlowAt(Frame(), 4), 0.01f);
    bloom->SetEnabled(true);
    bloom->quality = BloomQuality::Cheap;
    bloom->screenBlendMode = BloomScreenBlendMode::Screen;
    bloom->threshold = 0.2f;
    EXPECT_GT(GlowAt(Frame(), 2), 0.05f);
}

TEST_F(EffectsTest, BloomOfTheMainCameraLeavesTheUiCameraSharp) {
    Camera* cam = MakeCamera();
    cam->cullingMask = ~(1u << 5);
    cam->gameObject()->AddComponent<Bloom>()->threshold = 0.1f;
    auto* go = GameObject::Create("UICamera");
    go->transform()->SetPosition({0, 4, -10});
    auto* ui = go->AddComponent<Camera>();
    ui->orthographicSize = 4;
    ui->depth = 1;
    ui->clearFlags = CameraClearFlags::Nothing;
    ui->cullingMask = 1u << 5;
    MakeSquare({0, 4, 0}, Color::white(), 0.5f, 5);
    Image img = Frame();
    EXPECT_TRUE(Near(img.PixelAt(Px(0), Py(4)), Color::white()));
    EXPECT_LT(GlowAt(img, 4), 0.01f);
}

TEST_F(EffectsTest, BlurSoftensEdgesAndCanBeSwitchedOff) {
    Camera* cam = MakeCamera();
    MakeSquare({0, 4, 0}, Color::white(), 1.0f);
    auto* blur = cam->gameObject()->AddComponent<Blur>();
    blur->iterations = 2;
    Image img = Frame();
    float inside = img.PixelAt(Px(0), Py(4)).r, justOut = img.PixelAt(Px(0.5f) + 2, Py(4)).r;
    EXPECT_GT(inside, 0.6f);
    EXPECT_GT(justOut, 0.05f);
    blur->SetEnabled(false);
    EXPECT_LT(Frame().PixelAt(Px(0.5f) + 2, Py(4)).r, 0.01f);
}

TEST_F(EffectsTest, DistortionDisplacesTheFrameBehindIt) {
    MakeCamera();
    // vertical stripes, 2 px wide, behind a distortion disc
    for (int i = 0; i < 23; ++i)
        MakeSquare({-2.25f + i * 0.2f + 0.05f, 4, 1}, Color::white(), 0.1f)
            ->transform()
            ->SetLocalScale({0.1f, 8, 1});
    auto* go = GameObject::Create("wave");
    go->transform()->SetPosition({0, 4, 0});
    go->AddComponent<MeshFilter>()->mesh = Mesh::Quad(3, 3);
    auto m = Material::Create("Custom/Distortion");
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->SetSharedMaterial(m);
    Image still = Frame();
    m->SetVector("_IntensityAndScrolling", {0, 0.3f, 0, 0});
    Image moved = Frame();
    int changed = 0, changedOutside = 0;
    for (int y = 0; y < still.height; ++y)
        for (int x = 0; x < still.width; ++x) {
            bool diff = std::fabs(still.PixelAt(x, y).r - moved.PixelAt(x, y).r) > 0.2f;
            float wx = (x + 0.5f) / 20 - 2.25f, wy = (y + 0.5f) / 20 - 4;
            (wx * wx + wy * wy <= 1.5f * 1.5f ? changed : changedOutside) += diff;
        }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(changedOutside, 0);

    // Only the frame around the disc is read back, into its own place: at no strength, over
    // stripes that moved since the last read, the disc shows exactly the frame behind it,
    // wherever it is in the view.
    m->SetVector("_IntensityAndScrolling", {0, 0, 0, 0});
    for (Vector3 at : {Vector3{0, 4, 0}, Vector3{1.2f, 1.5f, 0}, Vector3{-2, 7, 0}}) {
        go->transform()->SetPosition(at);
        for (Renderer* r : Renderer::Enabled())
            if (r->gameObject() != go)
                r->transform()->SetPosition(r->transform()->position() + Vector3{0.05f, 0, 0});
        mr->SetEnabled(true);
        Image through = Frame();
        mr->SetEnabled(false);
        Image behind = Frame();
        int off = 0;
        for (size_t i = 0; i < through.rgba.size(); ++i)
            off += std::abs(int(through.rgba[i]) - int(behind.rgba[i])) > 2;
        EXPECT_EQ(off, 0) << at.x << "," << at.y;
    }
}

TEST_F(EffectsTest, AWideGlowIsSmoothAndSmallSpotsStillGlow) {
    // Wide glows (the game's cheap mode with spread 2 and two iterations) are blurred on a
    // grid an eighth of the frame: upsampled, the glow must fall off smoothly, with no steps
    // or ripples, and a spot smaller than the grid must glow as it does on the finer grid.
    Camera* cam = MakeCamera();
    SpriteRenderer* sq = MakeSquare({0, 4, 0}, Color::white(), 1.0f);
    auto* bloom = cam->gameObject()->AddComponent<Bloom>();
    bloom->quality = BloomQuality::Cheap;
    bloom->threshold = 0.5f;
    bloom->intensity = 3.0f;
    bloom->blurSize = 2;
    bloom->blurIterations = 2;
    Image img = Frame();
    std::vector<float> glow;
    for (int dx = 1; dx <= 30; ++dx) glow.push_back(img.PixelAt(Px(0.5f) + dx, Py(4)).r);
    EXPECT_GT(glow[3], 0.05f);
    EXPECT_GT(glow[20], 0.01f) << "reaching about as far as the blur's width";
    for (size_t i = 1; i < glow.size(); ++i) {
        EXPECT_LE(glow[i], glow[i - 1] + 1.5f / 255) << "fading at " << i + 1;
        EXPECT_LT(glow[i - 1] - glow[i], 0.03f) << "a step at " << i + 1;
    }
    // a bar 4 pixels wide, one texel of the quarter grid (pixels 44..47), blurred on the coarse
    // grid (spread 1.5) and on the fine one (spread 1.2): the threshold applies before the
    // coarser averaging, or the bar would be too dim to glow at all
    sq->transform()->SetLocalScale({0.2f, 2, 1});
    sq->transform()->SetPosition({0.05f, 4, 0});
    bloom->intensity = 3;
    float coarse[2];
    for (int i = 0; i < 2; ++i) {
        bloom->blurSize = i == 0 ? 1.5f : 1.2f;
        coarse[i] = Frame().PixelAt(51, 80).r;
    }
    EXPECT_GT(coarse[0], 0.02f);
    EXPECT_GT(coarse[0], 0.4f * coarse[1]);
}
