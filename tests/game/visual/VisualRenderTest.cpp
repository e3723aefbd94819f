// The visual components seen through the renderer on an offscreen frame: the colour cycle's
// shared materials and camera tint, the inversion overlay, the distortion wave and the render
// scale of a quality level. Each case also leaves a PNG in the build folder
// (tests/visual-*.png) to look at.
#include <gtest/gtest.h>

#include "game/visual/DistortionWave.h"
#include "game/visual/InvertController.h"
#include "tests/support/Offscreen.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/visual/ColorChanger.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace platform;

// These tests draw small scenes into an offscreen frame, read the pixels back and compare them
// with the colours expected at given world positions. The fixture starts the renderer once for the
// suite and gives each test a fresh camera that sees 4.5 by 8 world units. Tests place squares or
// meshes, set the effect going and call Frame, which runs one engine frame before it reads, so
// each picture also moves time on. Px and Py turn world positions into pixels and hold only for
// this frame size and this camera.
constexpr int kW = 180, kH = 320;  // 9:16, 40 pixels per world unit for the playfield camera

class VisualRenderTest : public testing_support::EngineTest {
  protected:
    // Runs once, before the first test, and keeps the result in a static. Every SetUp then checks
    // it, so without a context each test fails at once with a clear message instead of reading an
    // empty frame.
    static void SetUpTestSuite() { started_ = testing_support::StartOffscreenRendering(kW, kH); }
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(started_) << "no offscreen GL context";
        PlayerPrefs::OpenInMemory();
        Screen::width = kW;
        Screen::height = kH;
        RenderSettings::resolutionScale = 1.0f;
        game::GameQualitySetting::screenSizeInited = false;
        auto* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 4, -10});
        cam = go->AddComponent<Camera>();
        cam->orthographicSize = 4;
    }
    void TearDown() override {
        // The scale is global and the quality test lowers it to 0.75, so it is put back before the
        // next test draws.
        RenderSettings::resolutionScale = 1.0f;
        PlayerPrefs::Close();
        EngineTest::TearDown();
    }
    // Squares given the same material pointer share it, so one change to the material recolours
    // them all. The renderer is returned so that a caller can reshape the square afterwards.
    SpriteRenderer* Square(Vector3 pos, float size, std::shared_ptr<Material> m) {
        auto* go = GameObject::Create("square");
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale({size, size, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = Sprites::WhiteSquare();
        sr->SetSharedMaterial(std::move(m));
        return sr;
    }
    Image Frame(const std::string& pngName) {
        Step(1);
        Image img;
        // A non-fatal check, because gtest's fatal ones can only be used in functions that return
        // void.
        EXPECT_TRUE(RenderSystem::ReadFrame(img));
        img.WritePng("tests/visual-" + pngName + ".png");
        return img;
    }
    // The left edge lies at x = -2.25, so -1.5 becomes (-1.5 + 2.25) * 40 = 30. The upper limits
    // are outside the picture: 2.25 would give column 180, one past the last.
    static int Px(float wx) { return static_cast<int>((wx + 2.25f) * 40); }
    static int Py(float wy) { return static_cast<int>(wy * 40); }
    // Alpha is left out. The tolerance of 0.02 is about five steps of an 8-bit channel, enough for
    // rounding on the way through the frame.
    static void ExpectNear(Color seen, Color e, float tol = 0.02f) {
        EXPECT_NEAR(seen.r, e.r, tol);
        EXPECT_NEAR(seen.g, e.g, tol);
        EXPECT_NEAR(seen.b, e.b, tol);
    }

    Camera* cam = nullptr;
    static inline bool started_ = false;
};

TEST_F(VisualRenderTest, ColourCycleTintsSharedMaterialsAndTheBackground) {
    auto* colors = GameObject::Create("ColorChanger")->AddComponent<game::ColorChanger>();
    auto a = Material::Create("Sprites/Default"), b = Material::Create("Sprites/Default");
    colors->colorMaterialsA = {a};
    colors->colorMaterialsB = {b};
    colors->backgroundColorFrom = {0.05f, 0.05f, 0.1f, 1};
    colors->backgroundColorTo = {1, 1, 1, 1};
    // A row of squares in colour A above a row in colour B: one material each.
    for (int i = 0; i < 4; ++i) {
        // The centres are one unit apart and the squares 0.8 wide, so gaps of 0.2 stay between
        // them and a sample at a centre is well inside its square.
        Square({-1.5f + i, 5, 0}, 0.8f, a);
        Square({-1.5f + i, 3, 0}, 0.8f, b);
    }
    colors->colorAngleTo = colors->colorAngleNow = 0;
    Step(1);  // the background takes the colours of the frame before
    Image red = Frame("hue-0");
    ExpectNear(red.PixelAt(Px(-1.5f), Py(5)), {0.8f, 0.2f, 0.2f, 1});
    ExpectNear(red.PixelAt(Px(1.5f), Py(5)), {0.8f, 0.2f, 0.2f, 1});
    ExpectNear(red.PixelAt(Px(0.5f), Py(3)), {0.2f, 0.2f, 0.8f, 1});
    // Pixel (90, 300) lies above both rows, whose tops are at y = 5.4, so only the background is
    // seen there.
    ExpectNear(red.PixelAt(Px(0), Py(7.5f)), {0.15f, 0.15f, 0.2f, 1});

    // Ten points' worth of hue later every square has moved on together.
    colors->v = 12;
    // Ten calls of 12 degrees move the target by 120. The hue shown follows over the frames, hence
    // the 40 steps (one second) before the picture is taken. A then turns from red to green and B
    // from blue to red, still 120 degrees behind.
    for (int i = 0; i < 10; ++i) colors->AddColorAngle();
    Step(40);
    Image green = Frame("hue-120");
    ExpectNear(green.PixelAt(Px(-0.5f), Py(5)), {0.2f, 0.8f, 0.2f, 1});
    ExpectNear(green.PixelAt(Px(-0.5f), Py(3)), {0.8f, 0.2f, 0.2f, 1});
}

TEST_F(VisualRenderTest, InversionOverlayInvertsTheFrameAtFullRate) {
    auto white = Material::Create("Sprites/Default");
    Square({-1, 4, 1}, 1.0f, white);
    cam->backgroundColor = {0.1f, 0.3f, 0.6f, 1};
    auto overlay = Material::Create("Hidden/Invert");
    auto* quad = GameObject::Create("invert");
    // The quad is at z = 0, between the camera at -10 and the square at 1, and its 4.5 by 8 units
    // fill the whole view.
    quad->transform()->SetPosition({0, 4, 0});
    quad->AddComponent<MeshFilter>()->mesh = Mesh::Quad(4.5f, 8);
    quad->AddComponent<MeshRenderer>()->SetSharedMaterial(overlay);
    auto* inv = cam->gameObject()->AddComponent<game::InvertController>();
    // The quad and the controller hold the same material, and that is the only link between them:
    // the controller sets its colour and the quad draws with it.
    inv->InvertMaterial = overlay;

    // Rate 0 comes first to show that the overlay leaves the picture alone while idle. At rate 1
    // each channel c becomes 1 - c, for example 0.1, 0.3, 0.6 turns into 0.9, 0.7, 0.4.
    inv->InvertRate = 0;
    Image plain = Frame("invert-0");
    ExpectNear(plain.PixelAt(Px(-1), Py(4)), {1, 1, 1, 1});
    ExpectNear(plain.PixelAt(Px(1), Py(4)), {0.1f, 0.3f, 0.6f, 1});
    inv->InvertRate = 1;
    Image inverted = Frame("invert-1");
    ExpectNear(inverted.PixelAt(Px(-1), Py(4)), {0, 0, 0, 1});
    ExpectNear(inverted.PixelAt(Px(1), Py(4)), {0.9f, 0.7f, 0.4f, 1});
}

TEST_F(VisualRenderTest, DistortionWaveBendsTheFrameOnlyWhilePlaying) {
    // Vertical stripes behind the wave.
    auto white = Material::Create("Sprites/Default");
    // Stripes 0.1 wide repeat every 0.2 units, or 4 pixels in every 8, so even a small sideways
    // bend moves many pixels across an edge. The scale set below replaces the one Square gave and
    // makes each stripe as tall as the view.
    for (int i = 0; i < 23; ++i)
        Square({-2.25f + i * 0.2f + 0.05f, 4, 1}, 0.1f, white)
            ->transform()
            ->SetLocalScale({0.1f, 8, 1});
    game::DistortionWave* wave = nullptr;
    {
        ConstructionScope scope;
        auto* go = GameObject::Create("DistortionWave");
        go->AddComponent<MeshFilter>()->mesh = Mesh::Disc(0.5f);
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetSharedMaterial(Material::Create("Custom/Distortion"));
        mr->SetEnabled(false);
        wave = go->AddComponent<game::DistortionWave>();
    }
    Image still = Frame("wave-before");
    wave->PlayAtPos({0, 4, 0});
    // With the start and the frame that takes the picture this makes ten of the wave's sixty
    // steps, so the ring is still strong and growing.
    Step(8);
    Image moving = Frame("wave-playing");
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            changed += std::fabs(still.PixelAt(x, y).r - moving.PixelAt(x, y).r) > 0.2f;
    EXPECT_GT(changed, 200);
    // Past the end of the sixty steps, so the renderer is off again and the picture has to match
    // the first one.
    Step(70);
    Image after = Frame("wave-after");
    int left = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            left += std::fabs(still.PixelAt(x, y).r - after.PixelAt(x, y).r) > 0.2f;
    EXPECT_EQ(left, 0);
}

TEST_F(VisualRenderTest, LowQualityDrawsAtThreeQuartersAndStillFillsTheWindow) {
    cam->backgroundColor = Color::black();
    auto white = Material::Create("Sprites/Default");
    Square({0, 4, 0}, 1.0f, white);
    // The in-memory store is empty, which is what stands for a first start, and SetUp has cleared
    // the cached screen size so that the call works from 180 x 320.
    game::GameQualitySetting::RefreshResolution();  // a fresh install: Low
    EXPECT_FLOAT_EQ(RenderSettings::resolutionScale, 0.75f);
    Image low = Frame("quality-low");
    EXPECT_EQ(low.width, kW);
    EXPECT_EQ(low.height, kH);
    // The scene is drawn at 135 x 240 and stretched. Left unstretched in a corner, the square
    // would be 30 pixels wide and miss the middle of the frame, pixel (90, 160).
    ExpectNear(low.PixelAt(Px(0), Py(4)), {1, 1, 1, 1});
    ExpectNear(low.PixelAt(Px(1.5f), Py(4)), {0, 0, 0, 1});
}

}  // namespace
