// The boot and credits screens through the renderer on an offscreen frame: the loading text
// while the logo loads, and the two credits pages either side of a swipe. Each case leaves a
// PNG in the build folder (tests/boot-*.png) to look at.
#include <cstdlib>

#include "game/boot/CreditsPageController.h"
#include "game/boot/CreditsText.h"
#include "game/boot/Loading.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"
#include "tests/game/boot/BootFixture.h"
#include "tests/support/Offscreen.h"

namespace boot_test {
namespace {

constexpr int kW = 180, kH = 320;

class BootRenderTest : public BootFixture {
  protected:
    static void SetUpTestSuite() { started_ = testing_support::StartOffscreenRendering(kW, kH); }
    void SetUp() override {
        BootFixture::SetUp();
        ASSERT_TRUE(started_) << "no offscreen GL context";
        Screen::width = kW;
        Screen::height = kH;
        SceneManager::Register("Title", 2, [] {});
        SceneManager::Register("Logo", 1, [] {});
    }
    Image Frame(const std::string& name) {
        Image img;
        EXPECT_TRUE(RenderSystem::ReadFrame(img));
        img.WritePng("tests/boot-" + name + ".png");
        return img;
    }
    // Pixels brighter than `level` in each colour, within columns [x0, x1).
    static int Bright(const Image& img, int x0, int x1, float level = 0.6f) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color c = img.PixelAt(x, y);
                n += c.r > level && c.g > level && c.b > level;
            }
        return n;
    }
    static inline bool started_ = false;
};

TEST_F(BootRenderTest, LoadingTextShowsThePercentage) {
    SceneManager::Register("Loading", 0, [] {
        GameObject* camObj = GameObject::Create("Camera");
        camObj->tag = "MainCamera";
        camObj->transform()->SetPosition({0, 0, -10});
        auto* cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 5.0f;
        cam->backgroundColor = {0, 0, 0, 1};
        GameObject* go = GameObject::Create("Loading");
        auto* text = go->AddComponent<TextMesh>();
        text->characterSize = 0.35f;
        text->anchor = TextAnchor::MiddleCenter;
        text->alignment = TextAlignment::Center;
        go->AddComponent<Loading>();
    });
    SceneManager::LoadSceneNow("Loading");
    Step(2);
    auto* text = FindObjectOfType<TextMesh>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Loading... 33%");
    const Image img = Frame("loading");
    EXPECT_GT(Bright(img, 0, kW), 150) << "the text is drawn";
    EXPECT_EQ(Bright(img, 0, 10), 0) << "centred, clear of the edges";
}

TEST_F(BootRenderTest, CreditsPagesEitherSideOfASwipe) {
    SceneManager::Register("Credits", 10, [] {
        GameObject* go = GameObject::Create("CreditsCamera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 0, -445});
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = 5.0f;
        go->AddComponent<CreditsPageController>();
        // One line per page, white on the title's dark background.
        CreditsText::Create(nullptr, {"PULSEHOP", " ", ColorType::NONE}, {0, 1, 0}, 0.4f);
        CreditsText::Create(nullptr, {"THANKS", "https://example.org/", ColorType::NONE},
                            {6, -1, 0}, 0.4f);
    });
    CreditsPageController::bgColor = {0.05f, 0.05f, 0.1f, 1};
    SceneManager::LoadSceneNow("Credits");
    auto* page = CreditsPageController::instance.get();
    ASSERT_TRUE(page);
    Step(60);
    ASSERT_TRUE(page->browsing());
    const Image first = Frame("credits-page1");
    // Upper half holds the first page's line, lower half is empty.
    int upper = 0, lower = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Color c = first.PixelAt(x, y);
            if (c.r > 0.6f && c.g > 0.6f && c.b > 0.6f) (y > kH / 2 ? upper : lower)++;
        }
    EXPECT_GT(upper, 150);
    EXPECT_EQ(lower, 0);
    const Color bg = first.PixelAt(2, 2);
    EXPECT_NEAR(bg.b, 0.1f, 0.01f) << "the camera takes the title's background";

    // Swipe left across 40 % of the width: the second page with its line below the middle.
    Input::PointerDown({130, 160});
    Step();
    Input::PointerMove({90, 160});
    Step();
    Input::PointerMove({58, 160});
    Step();
    Input::PointerUp({58, 160});
    Step(120);
    EXPECT_NEAR(page->transform()->position().x, 6.0f, 1e-3f);
    const Image second = Frame("credits-page2");
    upper = lower = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Color c = second.PixelAt(x, y);
            if (c.r > 0.6f && c.g > 0.6f && c.b > 0.6f) (y > kH / 2 ? upper : lower)++;
        }
    EXPECT_EQ(upper, 0);
    EXPECT_GT(lower, 150);

    // The line's collider covers its drawn text (world y -1 is pixel row 128): a tap opens it.
    Input::PointerDown({90, 128});
    Step();
    Input::PointerUp({90, 128});
    Step();
    EXPECT_EQ(Application::lastOpenedURL(), "https://example.org/");
}

}  // namespace
}  // namespace boot_test
