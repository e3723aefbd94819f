// The continue offer's countdown and buttons, and the pause screen's fade rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/gameplay/GameController.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/TextController.h"
#include "game/gameplay/TextFlash.h"
#include "game/music/Sfx.h"
#include "game/ui/PlayOverlays.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "tests/game/ui/UITestScene.h"

namespace ui_test {
namespace {

// Exercises the two play overlays through real touches and counted frames: the offer to continue
// with its five-second display, and the pause page with its fade. Both fixtures build their pages
// in code, wire the buttons, call InitManager and switch to the page under test; the constants are
// the layer numbers of those pages. Frames last 1/40 s of real time, whatever the time scale.
// Results are read from the visible objects and from static flags such as
// GameController::isContinue, which the fixtures put back afterwards.
constexpr int kPause = 1, kContinue = 2;

// The offer's page with a number that shows the count and two ContinueButtons. The one with
// isContinue set revives the player; the other skips a second.
class ContinueOffer : public UIScene {
  protected:
    void SetUp() override {
        UIScene::SetUp();
        // isContinue and countDown are static, so values from an earlier test would leak into this
        // one.
        GameController::isContinue = false;
        ContinuePanel::countDown = 0;
        sfx = GameObject::Create("Sfx")->AddComponent<Sfx>();
        // 2400 samples at 48000 a second make a sound of 0.05 s, which is over well before the
        // next tick is due.
        tick = AudioClip::Create("tick", std::vector<float>(2400, 0.1f), 1, 48000);
        MakeStandard();
        GameObject* page = pages[{UIType::Play, kContinue}];
        GameObject* panelObject = GameObject::Create("ContinuePanel");
        panelObject->transform()->SetParent(page->transform(), false);
        GameObject* number = GameObject::Create("Number");
        number->transform()->SetParent(panelObject->transform(), false);
        text = number->AddComponent<TextMesh>();
        // On the same object as the text, so its scale shows whether the tick pulse began again.
        tweener = number->AddComponent<SimpleScaleTweener>();
        panel = panelObject->AddComponent<ContinuePanel>();
        panel->countDownText = text;
        panel->tickSFX = tick;
        continueButton = Button<ContinueButton>(page, {-2, -3, 0}, "Continue");
        continueButton->isContinue = true;
        speedUp = Button<ContinueButton>(page, {2, -3, 0}, "SpeedUp");
        InitManager();
        UIManager::SwitchUI(UIType::Play, kContinue);
    }
    void TearDown() override {
        GameController::isContinue = false;
        UIScene::TearDown();
    }
    // Whether the newest sound is a tick that started this frame.
    bool TickStarted() const {
        // back() may not be called on an empty list, and there are no sounds before the first
        // tick.
        if (sfx->playingSfx.empty()) return false;
        AudioSource* s = sfx->playingSfx.back();
        // The limit of 0.03 s is just over one frame of 0.025 s, so a tick from an earlier second
        // does not pass.
        return s && s->clip() == tick && s->isPlaying() && s->time() < 0.03f;
    }

    Sfx* sfx = nullptr;
    Clip tick;
    TextMesh* text = nullptr;
    SimpleScaleTweener* tweener = nullptr;
    ContinuePanel* panel = nullptr;
    ContinueButton *continueButton = nullptr, *speedUp = nullptr;
};

// Runs the same countdown once for each time scale in the list below.
class Countdown : public ContinueOffer, public ::testing::WithParamInterface<float> {};

TEST_P(Countdown, ShowsFiveToZeroInRealTimeWithATickAtEachChange) {
    Time::timeScale = GetParam();
    EXPECT_EQ(ContinuePanel::Instance(), panel);
    Coroutine countdown = panel->StartCountDown();
    EXPECT_EQ(text->text, "5");
    EXPECT_EQ(panel->transform()->localPosition().y, -20.0f);

    std::vector<std::string> shown;
    std::vector<int> changeFrames;
    int frame = 0;
    // The cap of 400 frames (10 s) ends the loop if the countdown never finishes; the checks after
    // it then fail.
    while (countdown.IsRunning() && frame < 400) {
        // Copied before the step, so a change is noticed in the very frame it happens and the tick
        // can be checked there.
        const std::string before = text->text;
        Step();
        ++frame;
        if (text->text != before) {
            shown.push_back(text->text);
            changeFrames.push_back(frame);
            EXPECT_TRUE(TickStarted()) << "tick with " << text->text;
            EXPECT_LT(tweener->transform()->localScale().x, 0.2f) << "the tick pulse restarts";
        }
        if (frame == 12) {
            EXPECT_EQ(panel->transform()->localPosition().y, 0.0f) << "slid in after 0.3 s";
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
    ASSERT_EQ(changeFrames.size(), 5u);
    // Changes are due at 1, 2, 3, 4 and 5 s, which are frames 40 to 200. The tolerance of 0.03 s
    // allows one frame either way.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(changeFrames[static_cast<size_t>(i)] / 40.0, 1.0 + i, 0.03);
    // The 0 stays up for a full second too, so the end comes near frame 240 and not with the last
    // change.
    EXPECT_NEAR(frame / 40.0, 6.0, 0.03) << "ends about 6 s after the start";
    EXPECT_LE(ContinuePanel::countDown, 0.0f);
}

// At a scale of 0.001, 400 frames would pass only 0.01 s of game time, so a countdown on scaled
// time would never leave 5.
INSTANTIATE_TEST_SUITE_P(TimeScales, Countdown, ::testing::Values(1.0f, 0.001f));

TEST_F(ContinueOffer, SkippingWorksFromOneAndAHalfSecondsAndNeverGoesBelowZero) {
    Coroutine countdown = panel->StartCountDown();
    Step(40);  // 1 s
    const float before = ContinuePanel::countDown;
    Tap({2, -3, 0});
    // The tap itself takes two frames, so only 0.05 s may be missing. A skip would have taken a
    // whole second more.
    EXPECT_NEAR(ContinuePanel::countDown, before - 2 / 40.0f, 1e-4f)
        << "no skip in the first 1.5 s";
    // 40 + 2 + 22 frames make 1.6 s since the start.
    Step(22);  // past 1.5 s
    const float later = ContinuePanel::countDown;
    ContinuePanel::SkipOneSecond();
    EXPECT_NEAR(ContinuePanel::countDown, later - 1.0f, 1e-5f);
    // About 3.4 s are left here, so six more skips would reach -2.6 if the count did not stop at
    // zero.
    for (int i = 0; i < 6; ++i) ContinuePanel::SkipOneSecond();
    EXPECT_EQ(ContinuePanel::countDown, 0.0f);
    Step();
    EXPECT_FALSE(countdown.IsRunning());
    EXPECT_FALSE(GameController::isContinue);
}

TEST_F(ContinueOffer, TheContinueButtonRevivesAndStopsTheCountdownWithoutAnotherTick) {
    Coroutine countdown = panel->StartCountDown();
    Step(100);  // 2.5 s: showing 3
    ASSERT_EQ(text->text, "3");
    Down({-2, -3, 0});
    Step();
    Up({-2, -3, 0});
    Step();
    EXPECT_TRUE(GameController::isContinue);
    // The button sets isContinue; the countdown gets one more frame to notice it and end.
    Step();
    EXPECT_FALSE(countdown.IsRunning());
    // Two seconds, long enough for further changes and ticks if the countdown were still running.
    Step(80);
    EXPECT_EQ(text->text, "3");
    EXPECT_FALSE(TickStarted());
}

TEST_F(ContinueOffer, ThePanelIsFoundWhileItsPageIsHidden) {
    // Switching to layer 0 hides the offer, so Instance must return the existing panel although
    // its page is not shown.
    UIManager::SwitchUI(UIType::Play, 0);
    EXPECT_EQ(ContinuePanel::Instance(), panel);
    EXPECT_EQ(CountLogs(LogLevel::Warning, "Singleton"), 0) << "no empty panel made";
}

TEST_F(ContinueOffer, TheFreeContinueShowsItsPicture) {
    GameObject* go = GameObject::Create("Vip");
    // Inactive while its fields are filled, because the picture is chosen on activation and
    // checked without a step.
    go->SetActive(false);
    auto* r = go->AddComponent<SpriteRenderer>();
    auto* b = go->AddComponent<ContinueButton>();
    b->spriteRenderer = r;
    b->isVipSprite = Sprites::WhiteSquare();
    go->SetActive(true);
    EXPECT_EQ(r->sprite, Sprites::WhiteSquare());
}

TEST_F(ContinueOffer, TheHeadingBlinksInRealTimeBetweenItsColoursAndADimmedCopyNeverVanishing) {
    auto* flash = text->gameObject()->AddComponent<TextFlash>();
    Time::timeScale = 0.001f;  // as while the offer waits: the blink runs on real time
    Step();
    // 0.3 s cycles at 40 frames a second: six frames dim, six lit, in turn.
    Color lastLit(1, 1, 1, 1);
    int dim = 0, lit = 0;
    // 48 frames are four cycles of 12, which gives about 24 dim and 24 lit frames wherever in the
    // cycle the loop starts.
    for (int frame = 0; frame < 48; ++frame) {
        Step();
        const Color c = text->color;
        if (c.a == 1.0f) {
            ++lit;
            lastLit = c;
        } else {
            ++dim;
            EXPECT_FLOAT_EQ(c.a, flash->dimAlpha) << "frame " << frame << ": dimmed, not gone";
            // The alpha is set to 1 for the comparison, so only the hue is checked. If the loop
            // starts in a dim half, it is compared with the white that lastLit begins with.
            EXPECT_EQ(Color(c.r, c.g, c.b, 1), lastLit)
                << "frame " << frame << ": the dim half keeps the last colour";
        }
    }
    EXPECT_NEAR(dim, lit, 2) << "half a cycle each";
    EXPECT_GE(lit, 20);
}

// A play page with the pause button, and a pause page with a touchable overlay and a back button.
// The camera's background is known, so the filter's tint can be checked.
class PauseScreen : public UIScene {
  protected:
    void SetUp() override {
        UIScene::SetUp();
        PlayerController::Playable = true;
        GameController::isInterrupted = false;
        GameObject* mainCam = GameObject::Create("Main Camera");
        mainCam->tag = "MainCamera";
        mainCamera = mainCam->AddComponent<Camera>();
        mainCamera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
        mainCamera->cullingMask = 1;
        MakeStandard();
        pauseButton = Button<GamePlayPauseButton>(pages[{UIType::Play, 0}], {3, 6, 0}, "Pause");
        GameObject* page = pages[{UIType::Play, kPause}];
        // The overlay's own renderer (the filter) and one decoration beneath it.
        GameObject* filterObject = ButtonObject(page, {0, 0, 0}, "Filter");
        // Centred on the origin, the area reaches 4.5 to each side and 6 up and down. A tap at (0,
        // 0) hits it, while the back button's centre at y = -7 lies outside.
        filterObject->GetComponent<BoxCollider2D>()->size = {9, 12};
        // The filter's 0.8 differs from the decoration's 0.5, so a mix-up of their stored alphas
        // would show.
        filterObject->AddComponent<SpriteRenderer>()->color = {1, 1, 1, 0.8f};
        GameObject* deco = GameObject::Create("Deco");
        deco->transform()->SetParent(filterObject->transform(), false);
        decoration = deco->AddComponent<SpriteRenderer>();
        decoration->color = {1, 1, 1, 0.5f};
        // Added after both renderers exist; the overlay is expected to hold exactly these two in
        // `sprites`.
        overlay = AddButtonTo<GamePlayPauseFilter>(filterObject);
        back = Button<GamePlayBackButton>(page, {0, -7, 0}, "Back");
        InitManager();
        UIManager::SwitchUI(UIType::Play, 0);
        // 1.5 s, so the play page has settled before a test touches it.
        Step(60);
    }
    void TearDown() override {
        // Pausing and the back button change these static flags, so they are restored for the next
        // test.
        PlayerController::Playable = true;
        GameController::isInterrupted = false;
        UIScene::TearDown();
    }
    Camera* mainCamera = nullptr;
    GamePlayPauseButton* pauseButton = nullptr;
    GamePlayPauseFilter* overlay = nullptr;
    GamePlayBackButton* back = nullptr;
    SpriteRenderer* decoration = nullptr;
};

TEST_F(PauseScreen, PausingShowsTheOverlayOverTheDimmedSceneAndClosesTheGate) {
    EXPECT_EQ(GamePlayPauseFilter::instance.get(), overlay);
    ASSERT_EQ(overlay->sprites.size(), 2u);
    Tap({3, 6, 0});
    EXPECT_EQ(ShownPages(), (std::vector<std::pair<UIType, int>>{{UIType::Play, kPause}}));
    EXPECT_FALSE(PlayerController::Playable);
    Step(30);
    const Color f = overlay->filter->color;
    // The filter began as white; its colour now comes from the camera's background (0.2, 0.4,
    // 0.6), with its own alpha of 0.8 kept.
    EXPECT_FLOAT_EQ(f.r, 0.2f);
    EXPECT_FLOAT_EQ(f.b, 0.6f);
    EXPECT_FLOAT_EQ(f.a, 0.8f);
    EXPECT_FLOAT_EQ(decoration->color.a, 0.5f) << "the decoration keeps its own alpha while paused";
}

TEST_F(PauseScreen, ThePlayPageReturnsOnlyOnceTimeIsBackToNinetyNinePointFivePercent) {
    Tap({3, 6, 0});
    // Time almost stands still, yet the tap below must still work and the fade cannot finish on
    // its own.
    Time::timeScale = 0.001f;
    Step(20);
    Tap({0, 0, 0});  // touch the overlay: resume
    // Play is allowed again at once, although the pause page remains up until time has recovered.
    EXPECT_TRUE(PlayerController::Playable);
    EXPECT_TRUE(Shown(UIType::Play, kPause));

    Time::timeScale = 0.5f;
    const float before = decoration->color.a;
    Step();
    EXPECT_NEAR(decoration->color.a, before * 0.5f, 1e-5f) << "fades with the time scale";
    // The filter's own 0.8 times the time scale of 0.5.
    EXPECT_NEAR(overlay->filter->color.a, 0.4f, 1e-5f);
    // 0.9949 sits just under the limit and must keep the page up for three frames; 0.995 itself
    // ends the fade in one.
    for (float ts : {0.9f, 0.99f, 0.9949f}) {
        Time::timeScale = ts;
        Step(3);
        EXPECT_TRUE(Shown(UIType::Play, kPause)) << "time scale " << ts;
    }
    Time::timeScale = 0.995f;
    Step();
    EXPECT_TRUE(Shown(UIType::Play, 0));
    EXPECT_FALSE(Shown(UIType::Play, kPause));
}

TEST_F(PauseScreen, PausingAgainDuringTheFadeRestartsItOnce) {
    Tap({3, 6, 0});
    Time::timeScale = 0.001f;
    Tap({0, 0, 0});  // resumed, fading while time speeds up
    ASSERT_TRUE(Shown(UIType::Play, kPause));
    // Called directly while the fade from the resume is still running, so a second fade left alive
    // would overwrite the filter's alpha.
    GamePlayPauseFilter::PauseGame();
    // Taken right after pausing and before a step, as the lowest value the decoration may have
    // from here on.
    const float decorationAlpha = decoration->color.a;
    Step(5);
    EXPECT_FLOAT_EQ(overlay->filter->color.a, 0.8f) << "only the new fade writes the filter";
    EXPECT_GE(decoration->color.a, decorationAlpha) << "back towards its own alpha, not fading on";
    EXPECT_FALSE(PlayerController::Playable);
    GamePlayPauseFilter::ResumeGame();
    // Above the limit of 0.995, so the play page returns within two frames.
    Time::timeScale = 1.0f;
    Step(2);
    EXPECT_TRUE(Shown(UIType::Play, 0));
}

TEST_F(PauseScreen, EachOverlayButtonHasItsOwnAppearAnimation) {
    UIManager::SwitchUI(UIType::Play, 0);
    EXPECT_EQ(pauseButton->transform()->localScale(), Vector3::one())
        << "the pause button shows at once";

    GamePlayPauseFilter::PauseGame();
    std::vector<float> filterScale, backScale;
    for (int i = 0; i < 30; ++i) {
        // Sampled before each step, so index i holds the scale i frames after the pause and index
        // 0 the starting size.
        filterScale.push_back(overlay->transform()->localScale().x);
        backScale.push_back(back->transform()->localScale().x);
        Step();
    }
    // The overlay grows from 70 % over 0.3 s; the back button pops with a slight overshoot
    // over 0.5 s. Both then rest at full size.
    EXPECT_GE(filterScale[0], 0.7f);
    EXPECT_LT(filterScale[0], 0.8f);
    // 0.3 s are 12 frames: the scale must rise at every sample up to index 11 and rest by index
    // 13.
    for (size_t i = 1; i < 12; ++i) EXPECT_GT(filterScale[i], filterScale[i - 1]) << i;
    EXPECT_EQ(filterScale[13], 1.0f);
    EXPECT_LT(backScale[0], 0.3f);
    EXPECT_GT(*std::max_element(backScale.begin(), backScale.end()), 1.05f);
    // The pop takes 20 frames, so it is still moving at index 15 (0.375 s) and at rest at index 22
    // (0.55 s).
    EXPECT_NE(backScale[15], 1.0f);
    EXPECT_EQ(backScale[22], 1.0f);
}

TEST_F(PauseScreen, TheBackButtonResumesAndMarksTheRunInterrupted) {
    Tap({3, 6, 0});
    // 0.75 s, longer than the back button's pop, so it has reached full size when tapped.
    Step(30);
    Tap({0, -7, 0});
    // Leaving through this button opens the gate just as touching the overlay does; isInterrupted
    // is the extra mark.
    EXPECT_TRUE(PlayerController::Playable);
    EXPECT_TRUE(GameController::isInterrupted);
}

}  // namespace
}  // namespace ui_test
