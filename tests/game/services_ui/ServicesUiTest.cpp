// The title's game-services buttons through real taps on the UI, signed in and out, and the
// in-game leaderboard, achievements and rating screens they open and a tap closes.
#include "game/progression/GlobalDefine.h"
#include "game/progression/LocalGameServices.h"
#include "game/progression/LocalReviewService.h"
#include "game/progression/ServiceHelper.h"
#include "game/services_ui/HighScoreButton.h"
#include "game/services_ui/RateButton.h"
#include "game/services_ui/ServicesScreen.h"
#include "game/services_ui/TrophyButton.h"
#include "game/visual/ColorChanger.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "tests/game/ui/UITestScene.h"

namespace {

using namespace platform;
using namespace game;

// Where the buttons sit on the title page, and a spot with no button.
const Vector3 kBoard{-4, -4, 0}, kTrophies{0, -4, 0}, kRate{4, -4, 0}, kEmpty{0, 4, 0};

// Drives the game-services buttons as a player would: each test taps a position on a title page
// built here and reads the result from the screen component, the current UI layer, the log or the
// local services. The leaderboard and trophy buttons go through the sign-in state of
// LocalGameServices, while the rating button goes through LocalReviewService. All three end at the
// one ServicesScreen, which takes over a UI layer of its own and hands the title back when closed.
// The services are singletons, so a test sets their outcome before the tap that depends on it.
class ServicesUi : public ui_test::UIScene {
  protected:
    void SetUp() override {
        UIScene::SetUp();
        MakeStandard();
        GameObject* title = pages[{UIType::Title, 0}];
        board = Button<HighScoreButton>(title, kBoard, "Leaderboard");
        trophies = Button<TrophyButton>(title, kTrophies, "Trophies");
        rate = Button<RateButton>(title, kRate, "Rate");
        under = Button(title, kEmpty, "Beneath");  // a button the screen covers
        GameObject* s = GameObject::Create("Screens");
        s->transform()->SetParent(root->transform(), false);
        s->transform()->SetLocalPosition({0, 0, 10});
        screen = s->AddComponent<ServicesScreen>();
        InitManager();
        UIManager::SwitchUI(UIType::Title, 0);
        Step(45);  // past the pop-in
    }
    void TearDown() override { UIScene::TearDown(); }
    LocalGameServices& services() { return LocalGameServices::Instance(); }
    // Passes no callback, so tests read the sign-in state afterwards. It relies on the interactive
    // outcome in force, which is why the cancel test does not use it.
    void SignIn() {
        services().Activate();
        services().Authenticate(SignInInteractivity::CanPromptAlways, nullptr);
    }
    // Compares whole texts, not parts of them: "42" is found only if a text on the screen is
    // exactly that.
    bool Contains(const std::string& text) const {
        for (const std::string& t : screen->Texts())
            if (t == text) return true;
        return false;
    }

    HighScoreButton* board = nullptr;
    TrophyButton* trophies = nullptr;
    RateButton* rate = nullptr;
    ui_test::ProbeButton* under = nullptr;
    ServicesScreen* screen = nullptr;
};

TEST_F(ServicesUi, SignedInTheLeaderboardButtonSendsTheBestScoreAndOpensTheLeaderboard) {
    SignIn();
    PlayerPrefs::SetInt("Score", 42);
    Tap(kBoard);
    EXPECT_EQ(services().Leaderboard(GlobalDefine::Leaderboard::HighScore).bestScore, 42);
    ASSERT_EQ(screen->current(), ServicesScreen::Kind::Leaderboard);
    EXPECT_TRUE(Contains("42"));
    // Opening the screen is a real page switch, which is what hides title page 0.
    EXPECT_EQ(UIManager::currentLayer, ServicesScreen::kScreenPage);
    EXPECT_FALSE(Shown(UIType::Title, 0));
}

TEST_F(ServicesUi, SignedOutTheButtonsSignInFirstAndACancelLeavesTheTitleAsItWas) {
    PlayerPrefs::SetInt("Score", 42);
    services().SetInteractiveOutcome(SignInStatus::Canceled);
    Tap(kBoard);
    Tap(kTrophies);
    EXPECT_FALSE(screen->isOpen());
    EXPECT_FALSE(services().IsSignedIn());
    EXPECT_EQ(UIManager::currentLayer, 0);
    // One interactive sign-in per tap: the cancel on the first button does not keep the second
    // from asking again.
    EXPECT_EQ(CountLogs(LogLevel::Info, "interactive"), 2);

    // Agreeing opens the leaderboard at once, with the score kept while signed out.
    services().SetInteractiveOutcome(SignInStatus::Success);
    Tap(kBoard);
    ASSERT_EQ(screen->current(), ServicesScreen::Kind::Leaderboard);
    EXPECT_TRUE(Contains("42"));
    EXPECT_FALSE(Contains("No score yet"));
}

TEST_F(ServicesUi, WithoutAnyPlatformUserTheButtonsOnlyGiveTheirPressFeedback) {
    services().SetAvailable(false);
    Tap(kBoard);
    Tap(kTrophies);
    EXPECT_FALSE(screen->isOpen());
    // RELEASED shows that the tap did reach the button, so the closed screen is not just a missed
    // tap.
    EXPECT_EQ(board->currentAnimationState, AnimationState::RELEASED);
    EXPECT_EQ(trophies->currentAnimationState, AnimationState::RELEASED);
    EXPECT_EQ(CountLogs(LogLevel::Info, "interactive"), 0);
}

TEST_F(ServicesUi, TheAchievementsScreenListsEveryAchievementWithItsProgress) {
    SignIn();
    ServiceHelper::ReportProgress(GlobalDefine::Achievement::LevelOne, 100.0f);
    // The half percent is there to pin the rounding: 37.5 must be listed as 37%, cut off and not
    // rounded up to 38%.
    ServiceHelper::ReportProgress(GlobalDefine::Achievement::Apocalypse, 37.5f);
    Tap(kTrophies);
    ASSERT_EQ(screen->current(), ServicesScreen::Kind::Achievements);
    EXPECT_TRUE(Contains("Achievements"));
    EXPECT_TRUE(Contains("Level One   Unlocked"));
    EXPECT_TRUE(Contains("Apocalypse   37%"));
    // No progress was reported for this one, yet it still gets a row.
    EXPECT_TRUE(Contains("Developer Loves You   0%"));
    // The title, ten rows and the closing hint.
    EXPECT_EQ(screen->Texts().size(), 12u);
}

TEST_F(ServicesUi, ATapClosesTheScreenWithoutReachingTheButtonsBeneath) {
    SignIn();
    Tap(kBoard);
    ASSERT_TRUE(screen->isOpen());
    // The release that opened it did not close it, and the page's buttons are out of reach.
    Step(5);
    EXPECT_TRUE(screen->isOpen());
    Tap(kEmpty);
    EXPECT_FALSE(screen->isOpen());
    // The probe button sits exactly where the closing tap lands, so both counters at zero mean
    // that neither the press nor the release got through.
    EXPECT_EQ(under->pressed, 0);
    EXPECT_EQ(under->released, 0);
    EXPECT_EQ(UIManager::currentLayer, 0);
    EXPECT_TRUE(Shown(UIType::Title, 0));
    EXPECT_TRUE(screen->Texts().empty());
    // The texts are gone right after the tap, but the child objects are only checked a frame
    // later.
    Step();
    EXPECT_EQ(screen->transform()->childCount(), 0u);
    // The title is responsive again.
    Step(45);
    Tap(kEmpty);
    EXPECT_EQ(under->released, 1);
}

TEST_F(ServicesUi, TheBackKeyTakingTheTitleBackToItsMainPageClosesTheScreen) {
    SignIn();
    Tap(kTrophies);
    ASSERT_TRUE(screen->isOpen());
    // The page changes here without any call to the screen, which has to notice by itself within
    // the next frame.
    UIManager::SwitchUI(0);  // what the title's back key does off its main page
    Step();
    EXPECT_FALSE(screen->isOpen());
    EXPECT_EQ(UIManager::currentLayer, 0);
}

TEST_F(ServicesUi, TheRateButtonAsksForTheRatingDialog) {
    Tap(kRate);
    Step(3);
    EXPECT_EQ(LocalReviewService::Instance().dialogsShown(), 1);
    EXPECT_EQ(screen->current(), ServicesScreen::Kind::Review);
    Tap(kEmpty);
    EXPECT_FALSE(screen->isOpen());

    // A failed launch is logged; a failed request ends without a word.
    LocalReviewService::Instance().SetErrors(ReviewErrorCode::NoError,
                                             ReviewErrorCode::PlayStoreNotFound);
    // Lets the title finish coming back after the close, so that the next tap finds the button.
    Step(45);
    Tap(kRate);
    Step(3);
    EXPECT_FALSE(screen->isOpen());
    EXPECT_EQ(CountLogs(LogLevel::Error, "Error: "), 1);
    // The first argument is the error of the request, the second that of the launch. Now only the
    // request fails.
    LocalReviewService::Instance().SetErrors(ReviewErrorCode::InternalError,
                                             ReviewErrorCode::NoError);
    RateButton::OnRateUsPopUp();
    Step(3);
    EXPECT_FALSE(screen->isOpen());
    // Counts errors of any text, so the total staying at one shows that the failed request logged
    // nothing.
    EXPECT_EQ(CountLogs(LogLevel::Error), 1);
}

TEST_F(ServicesUi, ServiceButtonsFollowTheColourCycleAtHalfOpacity) {
    auto* sr = board->gameObject()->AddComponent<SpriteRenderer>();
    // The renderer is added after the button was set up, so it is handed over by hand.
    board->spriteRenderer = sr;
    sr->color = Color(1, 1, 1, 1);
    auto* colours = GameObject::Create("Colours")->AddComponent<ColorChanger>();
    colours->SetEnabled(false);  // hold the cycle still
    colours->colorA = Color(1, 0, 0, 1);
    Step();
    // One 1/40 s frame moves 1 - 0.9^1.5 of the way.
    const float f = 1.0f - std::pow(0.9f, 1.5f);
    // With f about 0.146, green goes from 1 towards 0 and reaches about 0.854, while alpha only
    // heads for 0.5 and reaches about 0.927.
    EXPECT_NEAR(sr->color.g, 1.0f - f, 1e-4);
    EXPECT_NEAR(sr->color.a, 1.0f - 0.5f * f, 1e-4);
    // 200 frames are 5 s, long enough for the remaining distance to fall far below the tolerance.
    Step(200);
    EXPECT_NEAR(sr->color.r, 1.0f, 1e-3);
    EXPECT_NEAR(sr->color.g, 0.0f, 1e-3);
    EXPECT_NEAR(sr->color.a, 0.5f, 1e-3);
}

TEST_F(ServicesUi, TheScreensDisconnectWhenTheirObjectGoes) {
    Destroy(screen->gameObject());
    Step();
    // Both services outlive the screen, so a hook left set would still lead to the destroyed
    // object.
    EXPECT_FALSE(services().onShowScreen);
    EXPECT_FALSE(LocalReviewService::Instance().onShowDialog);
    // Signed in, the tap goes straight to showing the leaderboard, the step that now has no
    // receiver.
    SignIn();
    Tap(kBoard);  // nothing to draw on: the title stays
    EXPECT_EQ(UIManager::currentLayer, 0);
}

}  // namespace
