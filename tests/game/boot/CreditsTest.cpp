// The credits scene: arrival, the page swipes, tappable lines, the camera pulse and leaving
// for the title.
#include <cmath>

#include "game/boot/CreditsBackButton.h"
#include "game/boot/CreditsButton.h"
#include "game/boot/CreditsPageController.h"
#include "game/boot/CreditsText.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/progression/GlobalDefine.h"
#include "game/title/TitleCam.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "tests/game/boot/BootFixture.h"

namespace boot_test {
namespace {

// The camera rests at (0, 0, -445) looking at the pages in the plane z = 0; a 9:16 screen
// of 540 x 960 pixels.
class CreditsTest : public BootFixture {
  protected:
    void SetUp() override {
        BootFixture::SetUp();
        SceneManager::Register("Title", 2, [] { GameObject::Create("TitleRoot"); });
        SceneManager::Register("Credits", 10, [this] {
            GameObject* go = GameObject::Create("CreditsCamera");
            go->tag = "MainCamera";
            go->transform()->SetPosition({0, 0, -445});
            cam = go->AddComponent<Camera>();
            cam->orthographicSize = 5.0f;
            cam->farClipPlane = 1000.0f;
            GameObject* icons = GameObject::Create("IconCamera");
            iconCam = icons->AddComponent<Camera>();
            iconCam->rect = {0.2f, 0.2f, 0.5f, 0.5f};
            GameObject* fx = GameObject::Create("FadeToFull");
            fadeToFull = fx->AddComponent<ParticleSystem>();
            fadeToFull->main.playOnAwake = false;
            page = go->AddComponent<CreditsPageController>();
            page->creditIconCam = iconCam;
            page->fadeToFull = fadeToFull;
            // A line in the middle of each page.
            for (float x : {0.0f, 6.0f}) {
                GameObject* l = GameObject::Create("Line");
                l->transform()->SetPosition({x, 0, 0});
                l->AddComponent<BoxCollider2D>()->size = {3.0f, 1.0f};
                lines.emplace_back(l->AddComponent<CreditsText>());
            }
        });
    }

    void Arrive() {
        CreditsPageController::bgColor = {0.1f, 0.2f, 0.3f, 1.0f};
        ASSERT_TRUE(SceneManager::LoadSceneNow("Credits"));
        ASSERT_TRUE(StepUntil([this] { return page->browsing(); }, 60));
        Step(60);  // the arrival's easing is over
    }
    // A press at `fromX` pixels, a drag to `toX` over a few frames, and the release there.
    void Drag(float fromX, float toX, float y = 480.0f) {
        Input::PointerDown({fromX, y});
        Step();
        for (int i = 1; i <= 4; ++i) {
            Input::PointerMove({fromX + (toX - fromX) * static_cast<float>(i) / 4.0f, y});
            Step();
        }
        Input::PointerUp({toX, y});
        Step();
    }
    void Settle() { Step(120); }
    float CamX() const { return page->transform()->position().x; }
    // Pixel x at which the current page shows world x `worldX`.
    float ScreenX(float worldX) const { return cam->WorldToScreenPoint({worldX, 0, 0}).x; }

    Ref<CreditsPageController> page;
    Ref<Camera> cam, iconCam;
    Ref<ParticleSystem> fadeToFull;
    std::vector<Ref<CreditsText>> lines;
};

TEST_F(CreditsTest, ArrivalEasesTheCameraUpAndOnlyThenTakesInput) {
    CreditsPageController::bgColor = {0.1f, 0.2f, 0.3f, 1.0f};
    LevelDesign::score = 37;
    SceneManager::LoadSceneNow("Credits");
    Step();
    EXPECT_EQ(LevelDesign::score, 0) << "the title shows no last score after the credits";
    EXPECT_EQ(cam->backgroundColor.b, 0.3f);
    ASSERT_EQ(services.reports.size(), 1u);
    EXPECT_EQ(services.reports[0].first, GlobalDefine::Achievement::DeveloperLovesYou);
    EXPECT_EQ(services.reports[0].second, 100.0);
    // The first frame of the out-exponential ease from 10 units below: 1 - 2^(-10 x 0.025).
    EXPECT_NEAR(page->transform()->position().y, -10.0f * std::pow(2.0f, -0.25f), 1e-3f);

    // A swipe during the arrival is ignored: input starts after 0.66 s.
    Drag(400, 100);
    EXPECT_FALSE(page->browsing());
    Step(40);  // 1 s after arrival began, at most a frame or two later
    EXPECT_TRUE(page->browsing());
    EXPECT_FLOAT_EQ(page->transform()->position().y, 0.0f);
    Settle();
    EXPECT_FLOAT_EQ(CamX(), 0.0f);
    EXPECT_EQ(iconCam->rect.x, cam->rect.x) << "the icon camera copies the main camera's viewport";
    EXPECT_EQ(iconCam->rect.width, cam->rect.width);
}

TEST_F(CreditsTest, SwipesFlipBetweenTwoPagesSixUnitsApart) {
    Arrive();
    // Travel as shares of the 540-pixel width: -0.37 flips left, 0.2 springs back.
    Drag(400, 200);
    Settle();
    EXPECT_NEAR(CamX(), 6.0f, 1e-3f) << "a swipe to the left shows the second page";
    Drag(400, 200);
    Settle();
    EXPECT_NEAR(CamX(), 6.0f, 1e-3f) << "there is no third page";
    Drag(200, 300);
    Settle();
    EXPECT_NEAR(CamX(), 6.0f, 1e-3f) << "a drag under 30 % springs back";
    Drag(200, 400);
    Settle();
    EXPECT_NEAR(CamX(), 0.0f, 1e-3f) << "a swipe to the right returns";
    Drag(200, 400);
    Settle();
    EXPECT_NEAR(CamX(), 0.0f, 1e-3f) << "nothing left of the first page";
}

TEST_F(CreditsTest, ThePageFollowsTheFingerBeyondATap) {
    Arrive();
    Input::PointerDown({270, 480});
    Step();
    Input::PointerMove({275, 480});  // under 3 %: the page stays
    Step();
    EXPECT_NEAR(CamX(), 0.0f, 1e-4f);
    Input::PointerMove({162, 480});  // 20 % to the left
    Step();
    EXPECT_NEAR(CamX(), 6.0f * 0.2f, 1e-3f);
    Input::PointerUp({162, 480});
    Step();
    EXPECT_GT(CamX(), 0.5f) << "springs back over several frames, not at once";
    Settle();
    EXPECT_NEAR(CamX(), 0.0f, 1e-3f);
}

TEST_F(CreditsTest, TappedLinesOpenOnlyWebAddresses) {
    const struct {
        const char* url;
        const char* opened;
        int warnings;
    } cases[] = {
        {"https://example.org/credits", "https://example.org/credits", 0},
        {"HTTP://example.org/", "HTTP://example.org/", 0},
        {" ", "", 0},  // the default: not a link
        {"", "", 0},
        {"file:///etc/passwd", "", 1},
        {"javascript:alert(1)", "", 1},
        {"mailto:someone@example.org", "", 1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.url);
        Application::ResetState();
        logs.clear();
        lines.clear();
        Arrive();
        lines[0]->goToUrl = c.url;
        Input::PointerDown({270, 480});
        Step();
        Input::PointerMove({278, 480});  // a little wobble is still a tap
        Step();
        Input::PointerUp({278, 480});
        Step();
        EXPECT_EQ(Application::lastOpenedURL(), c.opened);
        EXPECT_EQ(CountLogs(LogLevel::Warning, "only http and https"), c.warnings);
    }
}

TEST_F(CreditsTest, ADragIsNotATapAndTheTapHitsTheLineOfTheShownPage) {
    Arrive();
    lines[0]->goToUrl = "https://example.org/first";
    lines[1]->goToUrl = "https://example.org/second";
    Drag(270, 300);  // 5.6 %: springs back, opens nothing
    EXPECT_EQ(Application::lastOpenedURL(), "");
    Settle();
    Drag(400, 200);
    Settle();
    Input::PointerDown({270, 480});
    Step();
    Input::PointerUp({270, 480});
    Step();
    EXPECT_EQ(Application::lastOpenedURL(), "https://example.org/second");
}

TEST_F(CreditsTest, CameraDepthPulsesWithTheMusic) {
    // L = (2 s)^4; the target is L x boom - 445 while z < L - 455, else -445.
    const struct {
        float z, strengh, target;
    } cases[] = {
        {-445.0f, 0.0f, -445.0f},  // silence
        {-445.0f, 0.5f, -445.0f},  // L = 1: the gate -454 is below the camera
        {-445.0f, 1.0f, -285.0f},  // L = 16: pushed forward by 160
        {-440.0f, 1.0f, -285.0f},    {-439.0f, 1.0f, -445.0f},  // at the gate: back to rest
        {-460.0f, 0.25f, -444.375f},                            // L = 1/16
    };
    for (auto c : cases)
        EXPECT_NEAR(CreditsPageController::PulseTargetZ(c.z, c.strengh, 10.0f), c.target, 1e-3f)
            << "z " << c.z << " strengh " << c.strengh;

    MakeSharedPlayers();
    Arrive();
    page->transform()->SetPosition({0, 0, -420});
    Step(120);
    EXPECT_NEAR(page->transform()->position().z, -445.0f, 0.01f)
        << "in silence the camera rests at -445";
    music->strengh = 1.0f;
    float maxZ = -445.0f;
    for (int i = 0; i < 40; ++i) {
        Step();
        maxZ = std::max(maxZ, page->transform()->position().z);
    }
    // Each push moves 1 - 0.9^1.5 of the way to -285 from below the gate at -439; above the
    // gate the camera falls back towards -445, so it swings between the gate and one push.
    const float k = 1.0f - std::pow(0.9f, 1.5f);
    EXPECT_GE(maxZ, -445.0f + 160.0f * k - 0.05f) << "loud music pushes the camera forward";
    EXPECT_LE(maxZ, -439.0f + (-285.0f + 439.0f) * k + 0.05f) << "and the gate sends it back";
    music->strengh = 0.0f;
    Step(120);
    EXPECT_NEAR(page->transform()->position().z, -445.0f, 0.01f) << "and it comes back to rest";
    EXPECT_NEAR(CamX(), 0.0f, 1e-4f) << "the pulse moves only the depth";
}

TEST_F(CreditsTest, BackKeyOrBackButtonLeaveForTheTitleWithoutItsAdWait) {
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "back button" : "back key");
        CreditsPageController::cameFromCredits = false;
        lines.clear();
        Arrive();
        if (byButton) {
            GameObject* go = GameObject::Create("Back");
            go->AddComponent<CreditsBackButton>()->Released();
        } else {
            Input::KeyDown(KeyCode::Escape);
            Step();
            Input::KeyUp(KeyCode::Escape);
        }
        Step();
        EXPECT_FALSE(page->browsing());
        EXPECT_TRUE(CreditsPageController::cameFromCredits);
        EXPECT_TRUE(fadeToFull->isPlaying());
        ASSERT_TRUE(ScenePreloader::async);
        EXPECT_FALSE(ScenePreloader::async->allowSceneActivation) << "held behind the fade";
        const float leaveStart = Seconds();
        ASSERT_TRUE(StepUntil([this] { return ActiveScene() == "Title"; }, 60));
        EXPECT_NEAR(Seconds() - leaveStart, 0.36f, 0.06f);
    }
}

TEST_F(CreditsTest, CameraSinksTenUnitsWhenLeaving) {
    Arrive();
    page->isLeaving = true;
    // In-back with overshoot 3: a small rise, then 10 units down in 0.35 s, before the title
    // replaces the scene at 0.36 s.
    float minY = 0.0f, maxY = 0.0f;
    while (page && ActiveScene() == "Credits" && Seconds() < 100.0f) {
        minY = std::min(minY, page->transform()->position().y);
        maxY = std::max(maxY, page->transform()->position().y);
        Step();
    }
    EXPECT_NEAR(minY, -10.0f, 1e-4f);
    EXPECT_GT(maxY, 0.5f);
}

TEST_F(CreditsTest, CreditsButtonAsksTheTitleToLeaveForTheCredits) {
    GameObject* host = GameObject::Create("TitleCamera");
    host->SetActive(false);  // the title's own sequence is not under test
    TitleCam* title = host->AddComponent<TitleCam>();
    TitleCam::instance = title;
    GameObject::Create("Credits")->AddComponent<CreditsButton>()->Released();
    EXPECT_TRUE(title->isGotoCredits);
    EXPECT_TRUE(title->isStart);
    TitleCam::instance = nullptr;
}

TEST_F(CreditsTest, LinesTakeTheirColourMode) {
    MakeSharedPlayers();
    colors->colorA = {0.9f, 0.1f, 0.2f, 1.0f};
    Arrive();
    cam->backgroundColor = {0.3f, 0.3f, 0.4f, 1.0f};
    auto* a = CreditsText::Create(nullptr, {"Music by", " ", ColorType::COLORA}, {0, 2, 0});
    auto* hidden = CreditsText::Create(nullptr, {"secret", " ", ColorType::BACKGROUND}, {0, 3, 0});
    auto* plain = CreditsText::Create(nullptr, {"plain", " ", ColorType::NONE}, {0, 4, 0});
    plain->text->color = {0.5f, 0.5f, 0.5f, 1.0f};
    Step(2);
    EXPECT_EQ(a->text->color.r, 0.9f);
    EXPECT_EQ(hidden->text->color.b, 0.4f);
    EXPECT_EQ(plain->text->color.r, 0.5f);
    EXPECT_EQ(a->text->text, "Music by");
    EXPECT_TRUE(a->GetComponent<BoxCollider2D>()) << "a built line is tappable";
}

}  // namespace
}  // namespace boot_test
