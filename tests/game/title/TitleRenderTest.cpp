// A locked song seen through the renderer: the screen darkened behind the lock, and both gone
// once a playable song is selected. Each case leaves a PNG in the build folder
// (tests/title-*.png) to look at.
#include <gtest/gtest.h>

#include "tests/support/Offscreen.h"

#include <cstdlib>

#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "tests/game/title/TitleTestScene.h"

namespace title_test {
namespace {

constexpr int kW = 180, kH = 320;  // 40 pixels per world unit for the title camera

class TitleRenderTest : public TitleScene {
  protected:
    static void SetUpTestSuite() { started_ = testing_support::StartOffscreenRendering(kW, kH); }
    void SetUp() override {
        TitleScene::SetUp();
        ASSERT_TRUE(started_) << "no offscreen GL context";
        Screen::width = kW;
        Screen::height = kH;
        RenderSettings::resolutionScale = 1.0f;
        auto* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 4, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = 4;
        cam->backgroundColor = {0.9f, 0.9f, 0.9f, 1};
    }
    // The masks cover the screen; the lock is drawn over them.
    void Dress() {
        switcher->transform()->SetPosition(
            {0, 0, 30});  // the lock's -28 lands in front of the camera
        for (auto& m : switcher->masks) {
            m->sprite = Sprites::WhiteSquare();
            m->sortingOrder = 10;
            m->transform()->SetPosition({0, 4, 0});
            m->transform()->SetLocalScale({4.5f, 8, 1});
        }
        switcher->lockSprite->sprite = Sprites::WhiteSquare();
        switcher->lockSprite->sortingOrder = 20;
    }
    Image Frame(const std::string& name) {
        Step(1);
        Image img;
        EXPECT_TRUE(RenderSystem::ReadFrame(img));
        img.WritePng("tests/title-" + name + ".png");
        return img;
    }
    static void ExpectNear(Color seen, Color e, float tol = 0.03f) {
        EXPECT_NEAR(seen.r, e.r, tol);
        EXPECT_NEAR(seen.g, e.g, tol);
        EXPECT_NEAR(seen.b, e.b, tol);
    }
    static inline bool started_ = false;
};

TEST_F(TitleRenderTest, ALockedSongIsDarkenedBehindTheLockAndAPlayableOneIsNot) {
    Hold({0});
    MakeTitle(2);
    Dress();
    Step(20);  // the drop is over
    Image locked = Frame("locked");
    // Song 2's theme background is (0.2, 0.2, 0.4): the masks show half of it, opaque; the
    // lock shows the colour cycle's (0.2, 0.4, 0.6) at alpha 0.6 over them.
    const Color dark{0.1f, 0.1f, 0.2f, 1};
    ExpectNear(locked.PixelAt(kW / 2 + 50, kH / 2 + 60), dark);
    ExpectNear(
        locked.PixelAt(kW / 2, kH / 2),
        {0.6f * 0.2f + 0.4f * dark.r, 0.6f * 0.4f + 0.4f * dark.g, 0.6f * 0.6f + 0.4f * dark.b, 1});

    music->que = 1;
    switcher->SwitchSong();
    Image open = Frame("playable");
    ExpectNear(open.PixelAt(kW / 2, kH / 2), {0.9f, 0.9f, 0.9f, 1});
    ExpectNear(open.PixelAt(kW / 2 + 50, kH / 2 + 60), {0.9f, 0.9f, 0.9f, 1});
}

}  // namespace
}  // namespace title_test
