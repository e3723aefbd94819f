// The boot and credits scenes as the player sees them, drawn offscreen: the loading screen, the
// logo at the end of its zoom, and both credits pages. Each case leaves a PNG in the build
// folder (tests/boot_content-*.png) to look at.
#include <cstdlib>

#include "game/boot/CreditsText.h"
#include "game/boot/Logo.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "tests/content/BootContentFixture.h"
#include "tests/support/Offscreen.h"

namespace boot_content_test {
namespace {

// Draws the boot and credits scenes at 360 x 640 and judges them by counting pixels in boxes, with
// no stored pictures to compare against. The offscreen context is started once for the suite,
// while each test gets fresh content, steps to the moment of interest and reads the last drawn
// frame back through Frame. Count then measures a box of that image, given in fractions of its
// size.
constexpr int kW = 360, kH = 640;

class BootContentRenderTest : public BootContentFixture {
  protected:
    // The result is kept in started_ because the context is made before the first test; SetUp then
    // fails each test that has no context.
    static void SetUpTestSuite() { started_ = testing_support::StartOffscreenRendering(kW, kH); }
    void SetUp() override {
        BootContentFixture::SetUp();
        ASSERT_TRUE(started_) << "no offscreen GL context";
        // Set after the base SetUp, which leaves 540 x 960, so that the screen agrees with the
        // size of the offscreen target.
        Screen::width = kW;
        Screen::height = kH;
    }
    Image Frame(const std::string& name) {
        Image img;
        // A fatal ASSERT can only stand in a function returning void, so this one is an EXPECT.
        EXPECT_TRUE(RenderSystem::ReadFrame(img));
        img.WritePng("tests/boot_content-" + name + ".png");
        return img;
    }
    struct Counts {
        int lit = 0, bright = 0, coloured = 0;
    };
    // Pixels in the box [x0, x1) x [y0, y1) (fractions of the frame, y from the bottom): lit ones
    // (some channel over 0.5), bright ones (every channel over 0.6) and strongly coloured ones.
    static Counts Count(const Image& img, float x0, float x1, float y0, float y1) {
        Counts n;
        // Both ends are cut to whole pixels in the same way, so boxes that meet at a fraction
        // neither overlap nor leave a gap. In a frame 640 high, 0.45 to 0.55 covers rows 288 to
        // 351.
        for (int y = static_cast<int>(y0 * img.height); y < static_cast<int>(y1 * img.height); ++y)
            for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width);
                 ++x) {
                const Color c = img.PixelAt(x, y);
                n.lit += std::max({c.r, c.g, c.b}) > 0.5f;
                n.bright += c.r > 0.6f && c.g > 0.6f && c.b > 0.6f;
                const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                // The spread between channels tells colour from grey: white has a spread of 0 and
                // counts as lit and bright only, while (0.9, 0.2, 0.6) has 0.7 and counts as lit
                // and coloured.
                n.coloured += hi > 0.45f && hi - lo > 0.3f;
            }
        return n;
    }
    // Each event gets its own step, so press, move and release are handled in separate frames. The
    // positions are in pixels.
    void Drag(float fromX, float toX) {
        Input::PointerDown({fromX, kH * 0.5f});
        Step();
        Input::PointerMove({toX, kH * 0.5f});
        Step();
        Input::PointerUp({toX, kH * 0.5f});
        Step();
    }
    static inline bool started_ = false;
};

TEST_F(BootContentRenderTest, LoadingShowsItsPercentageOnly) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Loading"));
    Step(1);
    const Image covered = Frame("loading-first");
    EXPECT_EQ(Count(covered, 0, 1, 0, 1).lit, 0) << "the first frame is under the cover";
    Step(1);
    const Image img = Frame("loading");
    EXPECT_GT(Count(img, 0.2f, 0.8f, 0.45f, 0.55f).lit, 150) << "the percentage in the middle";
    EXPECT_EQ(Count(img, 0, 1, 0, 0.4f).lit + Count(img, 0, 1, 0.6f, 1).lit, 0)
        << "nothing else: no screen of the UI shows during the boot";
}

TEST_F(BootContentRenderTest, LogoStandsInTheMiddleAfterItsZoom) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Logo"));
    auto* logo = FindObjectOfType<Logo>();
    ASSERT_TRUE(logo);
    Step(60);  // 1.5 s: the zoom is over, the hold is on
    EXPECT_NEAR(logo->cam->orthographicSize, logo->endOrthographic, 1e-3f);
    const Image img = Frame("logo");
    const Counts centre = Count(img, 0.1f, 0.9f, 0.4f, 0.62f);
    EXPECT_GT(centre.bright, 1000) << "the logo's white lines";
    EXPECT_GT(centre.coloured, 1000) << "and its neon colours";
    EXPECT_EQ(Count(img, 0, 1, 0.85f, 1).lit, 0) << "no UI over the logo";
}

TEST_F(BootContentRenderTest, CreditsShowBothPages) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Credits"));
    auto* page = CreditsPageController::instance.get();
    ASSERT_TRUE(page);
    ASSERT_TRUE(StepUntil([&] { return page->browsing(); }, 200));
    Step(40);
    const Image first = Frame("credits-1");
    EXPECT_GT(Count(first, 0.1f, 0.9f, 0.1f, 0.9f).bright, 800) << "the first page's lines";
    EXPECT_GT(Count(first, 0, 0.2f, 0.88f, 1).bright, 50) << "the back button in the top corner";

    Drag(kW * 0.8f, kW * 0.2f);
    Step(60);
    // Checked before the pixels, so a swipe that failed is not mistaken for missing covers.
    ASSERT_NEAR(page->transform()->position().x, 6.0f, 0.01f);
    const Image second = Frame("credits-2");
    EXPECT_GT(Count(second, 0.05f, 0.2f, 0.1f, 0.85f).coloured, 800)
        << "the song covers down the left";
    EXPECT_GT(Count(second, 0.25f, 0.9f, 0.1f, 0.85f).bright, 800) << "the songs and their makers";
}

TEST_F(BootContentRenderTest, LogoAndCreditsHandOverToTheTitleInBlack) {
    // The frame drawn in the step that activates the title is the scene's last one.
    auto brightest = [](const Image& img) {
        float m = 0.0f;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const Color c = img.PixelAt(x, y);
                // Keeps the strongest single channel of the whole image, so one lit pixel is
                // enough to fail the limit of 0.08, about 20 of 255.
                m = std::max({m, c.r, c.g, c.b});
            }
        return m;
    };
    ASSERT_TRUE(SceneManager::LoadSceneNow("Logo"));
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "Title"; }, 200));
    EXPECT_LT(brightest(Frame("logo-last")), 0.08f) << "the logo has faded out";

    ASSERT_TRUE(SceneManager::LoadSceneNow("Credits"));
    auto* page = CreditsPageController::instance.get();
    ASSERT_TRUE(page);
    ASSERT_TRUE(StepUntil([&] { return page->browsing(); }, 200));
    // The key is held for one step, and only once the page can be browsed.
    Input::KeyDown(KeyCode::Escape);
    Step();
    Input::KeyUp(KeyCode::Escape);
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "Title"; }, 200));
    EXPECT_LT(brightest(Frame("credits-last")), 0.08f) << "the credits have faded out";
}

}  // namespace
}  // namespace boot_content_test
