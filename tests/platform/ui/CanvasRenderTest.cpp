/*
 * Renders small canvases through the real renderer into an offscreen buffer and compares pixels of
 * the finished frame with colours worked out by hand. The offscreen context is started once for
 * the suite; each test then gets a clean engine, a fixed screen size and a black camera. A test
 * builds its elements, calls Step() to draw them, and then reads the frame back. Positions are
 * pixels with y growing upwards, and an element's rectangle is centred on its position.
 */
#include <gtest/gtest.h>

#include "tests/support/Offscreen.h"

#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "utility/ui/Gradient.h"

namespace {

using namespace platform;
using namespace platform::ui;

constexpr int kW = 270, kH = 480;

class CanvasRenderTest : public testing_support::EngineTest {
  protected:
    // Runs once before the suite's first test, so the result is kept in a static that each SetUp
    // can read.
    static void SetUpTestSuite() { started_ = testing_support::StartOffscreenRendering(kW, kH); }
    void SetUp() override {
        // The engine reset comes first, because it would otherwise wipe the camera created below.
        EngineTest::SetUp();
        if (!started_) GTEST_SKIP() << "no offscreen GL context";
        Screen::width = kW;
        Screen::height = kH;
        RenderSettings::resolutionScale = 1.0f;
        auto* cam = GameObject::Create("UI Camera")->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 0, -10});
        // Black keeps the blend sums simple: white at alpha 0.5 over it reads back as 0.5.
        cam->backgroundColor = Color::black();
    }
    GameObject* Element(GameObject* parent, const char* name, Vector2 at, Vector2 size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform());
        go->transform()->SetPosition({at.x, at.y, 0});
        go->AddComponent<RectTransform>()->sizeDelta = size;
        return go;
    }
    static inline bool started_ = false;
};

TEST_F(CanvasRenderTest, DrawsImagesTextAndGroupAlphaInPixelSpace) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* renderer = canvas->AddComponent<CanvasRenderer>();
    // Both platform and platform::ui have an Image and both namespaces are imported, so the name
    // has to be qualified: ui::Image is the component, platform::Image the pixel buffer read back
    // below.
    auto* panel = Element(canvas, "Panel", {135, 240}, {200, 300})->AddComponent<ui::Image>();
    panel->SetColor({0.2f, 0.2f, 0.6f, 1});
    GameObject* buttonGo = Element(canvas, "Button", {135, 120}, {160, 50});
    buttonGo->AddComponent<ui::Image>()->SetColor({1, 0.5f, 0, 1});
    buttonGo->AddComponent<Shadow>()->SetEffectDistance({4, -4});
    auto* label = Element(canvas, "Label", {135, 360}, {200, 60})->AddComponent<Text>();
    label->SetText("PLAY");
    label->SetFontSize(40);
    GameObject* faded = Element(canvas, "Faded", {40, 440}, {40, 40});
    faded->AddComponent<ui::Image>()->SetColor(Color::white());
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* dot = Element(canvas, "Dot", {230, 440}, {40, 40})->AddComponent<ui::Image>();
    dot->SetSprite(Sprites::SoftCircle());

    Step();
    ASSERT_TRUE(RenderSystem::Screenshot("canvas_ui.png"));
    platform::Image frame;
    ASSERT_TRUE(RenderSystem::ReadFrame(frame));
    // The tolerance of 0.03 is about 7 of 255 colour steps, enough for 8-bit rounding. Alpha is
    // not compared.
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f &&
               std::fabs(a.b - b.b) < 0.03f;
    };
    EXPECT_TRUE(near(frame.PixelAt(135, 240), {0.2f, 0.2f, 0.6f, 1})) << "panel";
    // The button was added after the panel and covers it here, so this also checks that later
    // siblings are drawn on top.
    EXPECT_TRUE(near(frame.PixelAt(135, 120), {1, 0.5f, 0, 1})) << "button over the panel";
    // The default shadow is black at half alpha, over the panel.
    EXPECT_TRUE(near(frame.PixelAt(135 + 81, 120 - 27), {0.1f, 0.1f, 0.3f, 1}))
        << "shadow below right";
    EXPECT_TRUE(near(frame.PixelAt(40, 440), {0.5f, 0.5f, 0.5f, 1})) << "half alpha over black";
    EXPECT_TRUE(near(frame.PixelAt(5, 5), {0, 0, 0, 1})) << "background";
    // A sprite image shows its sprite: the soft disc is bright in the middle, dark at a corner.
    EXPECT_GT(frame.PixelAt(230, 440).r, 0.8f);
    // The dot covers x 210 to 250 and y 420 to 460, so (212, 422) lies just inside its lower left
    // corner, where the disc has faded out.
    EXPECT_LT(frame.PixelAt(212, 422).r, 0.2f);
    // The label's glyphs light some pixels of its row and leave others dark.
    int lit = 0;
    // The panel behind the label has red 0.2, so the 0.5 threshold counts glyph pixels alone. The
    // row is 150 pixels wide, and the bounds rule out both a missing label and a solid block.
    for (int x = 60; x < 210; ++x) lit += frame.PixelAt(x, 360).r > 0.5f;
    EXPECT_GT(lit, 10);
    EXPECT_LT(lit, 140);
    // Panel 1, button with its shadow 2, the four letters of PLAY 4, faded square 1, dot 1: nine
    // quads.
    EXPECT_EQ(renderer->lastQuadCount(), 1 + 2 + 4 + 1 + 1);
}

TEST_F(CanvasRenderTest, GradientShadesAButtonFromTopToBottom) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasRenderer>();
    GameObject* button = Element(canvas, "Button", {135, 240}, {200, 100});
    button->AddComponent<ui::Image>();
    auto* gradient = button->AddComponent<QuokilGames::Gradient>();
    gradient->SetVertex1({1.0f, 0.9f, 0.3f, 1});  // top
    gradient->SetVertex2({0.8f, 0.2f, 0.1f, 1});  // bottom
    Step();
    ASSERT_TRUE(RenderSystem::Screenshot("canvas_gradient.png"));
    platform::Image frame;
    ASSERT_TRUE(RenderSystem::ReadFrame(frame));
    // The button covers y 190 to 290, so the samples sit 5 pixels inside its top edge, at its
    // centre and 5 pixels above its bottom edge.
    const Color top = frame.PixelAt(135, 285), middle = frame.PixelAt(135, 240),
                bottom = frame.PixelAt(135, 195);
    EXPECT_GT(top.g, middle.g);
    EXPECT_GT(middle.g, bottom.g);
    // Halfway between the two greens: (0.9 + 0.2) / 2 = 0.55.
    EXPECT_NEAR(middle.g, 0.55f, 0.05f);
    // Five of 100 pixels down is 5% of the way from 0.9 to 0.2, which gives 0.865.
    EXPECT_NEAR(top.g, 0.9f - 0.7f * 0.05f, 0.05f);
}

}  // namespace
