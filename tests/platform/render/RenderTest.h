#pragma once
// Headless render tests: one offscreen context per test process (90x160, a 9:16 frame small
// enough to read back quickly), a clean engine per test, and helpers to read the last frame.
#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/support/EngineTest.h"

namespace render_test {

constexpr int kW = 90, kH = 160;

class RenderTest : public testing_support::EngineTest {
  protected:
    static void SetUpTestSuite() {
        setenv("LP_NUM_THREADS", "2", 0);
        if (!platform::RenderSystem::running()) StartOffscreen();
    }
    // Starts the offscreen context the suites share (a new device when one was running).
    static void StartOffscreen() {
        platform::RenderSystem::Stop();
        platform::RenderConfig c;
        c.headless = true;
        c.width = kW;
        c.height = kH;
        c.vsync = 0;
        started_ = platform::RenderSystem::Start(c);
    }
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(started_) << "no offscreen GL context";
        platform::Screen::width = kW;
        platform::Screen::height = kH;
        platform::RenderSettings::resolutionScale = 1.0f;
    }
    // The playfield camera of the game: orthographic size 4 at (0, 4, -10), y 0..8 on screen.
    platform::Camera* MakeCamera(platform::Color background = platform::Color::black(),
                                 const char* name = "Main Camera") {
        auto* go = platform::GameObject::Create(name);
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 4, -10});
        auto* cam = go->AddComponent<platform::Camera>();
        cam->orthographicSize = 4;
        cam->backgroundColor = background;
        return cam;
    }
    platform::SpriteRenderer* MakeSquare(platform::Vector3 pos, platform::Color color,
                                         float size = 1.0f, int layer = 0) {
        auto* go = platform::GameObject::Create("square");
        go->layer = layer;
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale({size, size, 1});
        auto* sr = go->AddComponent<platform::SpriteRenderer>();
        sr->sprite = platform::Sprites::WhiteSquare();
        sr->color = color;
        return sr;
    }
    // Steps one engine frame (which draws) and reads it back.
    platform::Image Frame() {
        Step(1);
        platform::Image img;
        EXPECT_TRUE(platform::RenderSystem::ReadFrame(img));
        return img;
    }
    // World point to the pixel the playfield camera puts it on (20 px per unit).
    static int Px(float worldX) { return static_cast<int>((worldX + 2.25f) * 20); }
    static int Py(float worldY) { return static_cast<int>(worldY * 20); }

    static inline bool started_ = false;
};

inline bool Near(platform::Color a, platform::Color b, float tol = 0.02f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol &&
           std::fabs(a.b - b.b) <= tol;
}

}  // namespace render_test

namespace platform {
inline std::ostream& operator<<(std::ostream& o, const Color& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace platform
