// The desktop toast: drawn over the camera that draws the "UI" layer, on for two real seconds
// with its fades, whatever the game's time scale, and replaced by the next toast.
#include "native_bridge/DesktopNativeClass.h"
#include "native_bridge/ToastView.h"
#include "native_bridge/VK_APIController.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace QuokilAPIs;
using namespace platform;

// Builds a scene with two cameras, then drives the toast through ShowToastMessage and reads the
// result from ToastView::instance. Step moves the clock 0.025 s a frame, so the step counts in the
// tests are points on the toast's two-second timeline. Time scale and controller state are static,
// so they are reset on both sides of each test.
class ToastViewTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        VK_APIController::ResetState();
        DesktopNativeClass::toastPresenter = nullptr;
        Time::timeScale = 1.0f;
        GameObject* ui = GameObject::Create("UICamera");
        // Far from the origin, so a toast placed by the other camera, or by none, would fail the x
        // check of 1000.
        ui->transform()->SetPosition({1000, 0, -10});
        uiCam = ui->AddComponent<Camera>();
        uiCam->orthographicSize = 4.0f;
        uiCam->depth = 1.0f;
        // Bit 5 matches the layer 5 that the tests expect on the text and the band; the other
        // camera's mask of 1 leaves that layer out.
        uiCam->cullingMask = 1u << 5;
        GameObject* world = GameObject::Create("Main");
        world->AddComponent<Camera>()->cullingMask = 1u;  // draws the world, depth 0
    }
    void TearDown() override {
        Time::timeScale = 1.0f;
        VK_APIController::ResetState();
        EngineTest::TearDown();
    }
    Camera* uiCam = nullptr;
};

TEST_F(ToastViewTest, ToastSitsLowOnTheUiCameraAndFadesInAndOut) {
    VK_APIController::ShowToastMessage("Press back again to exit");
    ToastView* view = ToastView::instance;
    ASSERT_TRUE(view);
    TextMesh* text = view->text;
    SpriteRenderer* band = view->backdrop;
    EXPECT_EQ(text->text, "Press back again to exit");
    EXPECT_EQ(text->gameObject()->layer, 5);
    EXPECT_EQ(band->gameObject()->layer, 5);
    const Vector3 p = view->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 1000.0f);
    // The height is a fraction of orthographicSize, the half height of the view: -0.62 * 4 =
    // -2.48, with the camera at y 0.
    EXPECT_NEAR(p.y, -0.62f * 4.0f, 1e-4);
    // The band is wider than the text.
    auto [lo, hi] = text->localBounds();
    EXPECT_GT(band->transform()->localScale().x, hi.x - lo.x);

    // The fade takes 0.25 s, so alpha is about 0.1 / 0.25 = 0.4 here, and again at 1.9 s with 0.1
    // s left.
    Step(4);  // 0.1 s: fading in
    EXPECT_GT(text->color.a, 0.2f);
    EXPECT_LT(text->color.a, 0.6f);
    Step(20);  // 0.6 s: fully shown
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    EXPECT_NEAR(band->color.a, 0.9f, 1e-5);
    Step(52);  // 1.9 s: fading out
    EXPECT_LT(text->color.a, 0.5f);
    EXPECT_TRUE(view->gameObject()->activeSelf());
    Step(5);  // past 2.0 s: gone
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

TEST_F(ToastViewTest, ToastRunsOnRealTimeWhileTheGameIsPaused) {
    Time::timeScale = 0.001f;
    VK_APIController::ShowToastMessage("Paused");
    ToastView* view = ToastView::instance;
    ASSERT_TRUE(view);
    // 79 steps reach 1.975 s and two more reach 2.025 s, which keeps both checks off the exact 2.0
    // s boundary. In scaled time barely 2 ms would have passed.
    Step(79);
    EXPECT_TRUE(view->gameObject()->activeSelf());
    Step(2);
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

TEST_F(ToastViewTest, ANewToastReplacesTheOneShowingAndStartsAgain) {
    VK_APIController::ShowToastMessage("One");
    ToastView* view = ToastView::instance;
    Step(60);  // 1.5 s
    VK_APIController::ShowToastMessage("Two");
    EXPECT_EQ(ToastView::instance.get(), view);  // still the one toast object
    EXPECT_EQ(view->text->text, "Two");
    // Three seconds after the first message, so the toast is still up only if the second one
    // restarted the clock.
    Step(60);  // 1.5 s into the second
    EXPECT_TRUE(view->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(view->text->color.a, 1.0f);
    Step(21);
    EXPECT_FALSE(view->gameObject()->activeSelf());
    // Shown again once hidden.
    VK_APIController::ShowToastMessage("Three");
    EXPECT_TRUE(view->gameObject()->activeSelf());
}

TEST_F(ToastViewTest, ALongToastWrapsToStayOnScreen) {
    Screen::width = 540;
    Screen::height = 960;
    // The view is 8 units high and, at 540 by 960, 4.5 wide; the band may take kMaxWidthFraction
    // of that.
    const float maxWidth = 2 * 4.0f * 9.0f / 16.0f * ToastView::kMaxWidthFraction;
    VK_APIController::ShowToastMessage("Press Back Button again to quit the app");
    ToastView* view = ToastView::instance;
    EXPECT_EQ(view->text->text, "Press Back Button\nagain to quit the app");
    EXPECT_LE(view->backdrop->transform()->localScale().x, maxWidth + 1e-4);
    // There is no space to break at, yet the band must still fit; only the width is checked, not
    // how it is achieved.
    VK_APIController::ShowToastMessage("Supercalifragilisticexpialidocious_and_then_some_more");
    EXPECT_LE(view->backdrop->transform()->localScale().x, maxWidth + 1e-4);
    VK_APIController::ShowToastMessage("Short");
    EXPECT_EQ(view->text->text, "Short");
}

TEST_F(ToastViewTest, AlphaTimeline) {
    // Halfway through each fade gives 0.5: 0.125 / 0.25 going in, (2 - 1.875) / 0.25 going out.
    // Times before the start or past the end give 0.
    const std::vector<std::pair<float, float>> cases = {{-0.1f, 0.0f}, {0.0f, 0.0f}, {0.125f, 0.5f},
                                                        {0.25f, 1.0f}, {1.0f, 1.0f}, {1.875f, 0.5f},
                                                        {2.0f, 0.0f},  {5.0f, 0.0f}};
    for (auto [t, a] : cases) EXPECT_NEAR(ToastView::AlphaAt(t), a, 1e-5) << "at " << t;
}

}  // namespace
