#pragma once
// A clean visual state per test: an in-memory store, a 9:16 screen of 1080 x 1920, the full
// camera rect, the renderer at full resolution and the screen sizes forgotten.
#include <gtest/gtest.h>

#include <memory>

#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

namespace visual_test {

class VisualTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::PlayerPrefs::OpenInMemory();
        SetScreen(1080, 1920);
        platform::Application::platform = platform::RuntimePlatform::LinuxPlayer;
        platform::RenderSettings::resolutionScale = 1.0f;
        game::CameraRectFixedByBanner::rect = {0, 0, 1, 1};
    }
    void TearDown() override {
        platform::Application::platform = platform::RuntimePlatform::LinuxPlayer;
        platform::RenderSettings::resolutionScale = 1.0f;
        platform::PlayerPrefs::Close();
        EngineTest::TearDown();
    }
    // A new screen, as at a fresh app start: cached sizes are taken again.
    static void SetScreen(int w, int h) {
        platform::Screen::width = w;
        platform::Screen::height = h;
        game::GameQualitySetting::screenSizeInited = false;
    }
    // The playfield camera: orthographic size 4 at (0, 4, -10).
    static platform::Camera* MakeMainCamera() {
        auto* go = platform::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 4, -10});
        auto* cam = go->AddComponent<platform::Camera>();
        cam->orthographicSize = 4;
        return cam;
    }
    template <class T>
    static T* Make(const char* name = "object") {
        return platform::GameObject::Create(name)->AddComponent<T>();
    }
    static std::shared_ptr<platform::Material> Mat(const char* shader) {
        return platform::Material::Create(shader);
    }
};

// Colours compared channel by channel.
inline void ExpectColor(platform::Color c, platform::Color e, float tol = 1e-4f) {
    EXPECT_NEAR(c.r, e.r, tol);
    EXPECT_NEAR(c.g, e.g, tol);
    EXPECT_NEAR(c.b, e.b, tol);
    EXPECT_NEAR(c.a, e.a, tol);
}

}  // namespace visual_test
