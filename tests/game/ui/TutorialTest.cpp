// The tutorial page with its buttons, and the tap hint over the avatar.
#include <gtest/gtest.h>

#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/ui/PlayOverlays.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/VideoPlayer.h"
#include "tests/game/ui/UITestScene.h"

namespace ui_test {
namespace {

// Runs the tutorial's buttons and its hint through simulated frames, with frames of 1/40 s. One
// fixture puts a video page beside the play page and checks which page shows, whether play is
// stopped and whether the run is marked. The other drives the hint with an avatar that the test
// moves by hand, and reads the hint's state from its sprite renderer. Both change static game
// state, so they set it before a test and put it back afterwards.
constexpr int kTutorial = 4;

class TutorialPage : public UIScene {
  protected:
    void SetUp() override {
        UIScene::SetUp();
        // These flags are static and outlive the fixture, so they are set here and again in
        // TearDown. A test that leaves play stopped would otherwise change the next one.
        PlayerController::Playable = true;
        GameController::isInterrupted = false;
        MakeStandard();
        GameObject* page = pages[{UIType::Play, kTutorial}];
        GameObject* screen = GameObject::Create("Video");
        screen->transform()->SetParent(page->transform(), false);
        screen->AddComponent<SpriteRenderer>();
        video = screen->AddComponent<VideoPlayer>();
        video->clip.frames = {Sprites::WhiteSquare(), Sprites::SoftCircle()};
        // The two buttons sit on different pages, so each can be tapped just while its own page is
        // shown.
        openButton = Button<TutorialButton>(pages[{UIType::Play, 0}], {-3, 6, 0}, "Tutorial");
        openButton->videoPlayer = video;
        backButton = Button<TutorialBackButton>(page, {0, -6, 0}, "Back");
        // Pages and buttons are in place before Init. A button made later has to be handed over
        // through UIManager::AddButton.
        InitManager();
        UIManager::SwitchUI(UIType::Play, 0);
        // 60 frames are 1.5 s, longer than the one-second pop-in, so the button has its full size
        // when a test taps it.
        Step(60);
    }
    void TearDown() override {
        PlayerController::Playable = true;
        GameController::isInterrupted = false;
        UIScene::TearDown();
    }
    VideoPlayer* video = nullptr;
    TutorialButton* openButton = nullptr;
    TutorialBackButton* backButton = nullptr;
};

TEST_F(TutorialPage, TheButtonOpensThePageWithItsVideoAndTheBackButtonResumes) {
    Tap({-3, 6, 0});
    // Comparing the whole list also proves that play page 0 was hidden, not just that the tutorial
    // page appeared.
    EXPECT_EQ(ShownPages(), (std::vector<std::pair<UIType, int>>{{UIType::Play, kTutorial}}));
    EXPECT_FALSE(PlayerController::Playable);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(backButton->currentAnimationState, AnimationState::START)
        << "the page's buttons pop in";
    // The back button began its own pop-in when the page opened, so it too needs time to grow
    // before the tap.
    Step(60);
    Tap({0, -6, 0});
    EXPECT_EQ(ShownPages(), (std::vector<std::pair<UIType, int>>{{UIType::Play, 0}}));
    EXPECT_TRUE(PlayerController::Playable);
    EXPECT_TRUE(GameController::isInterrupted) << "closing the tutorial marks the run";
}

TEST_F(TutorialPage, OpeningByItselfStopsPlayUntilTheBackButton) {
    // No tap is involved here: the static call by itself must switch the page and stop play.
    TutorialButton::ShowTutorial();
    EXPECT_TRUE(Shown(UIType::Play, kTutorial));
    EXPECT_FALSE(PlayerController::Playable);
    TutorialBackButton::ResumeGame();
    EXPECT_TRUE(Shown(UIType::Play, 0));
    EXPECT_TRUE(PlayerController::Playable);
    EXPECT_FALSE(GameController::isInterrupted) << "only the button's release marks the run";
}

// The hint over a stand-in avatar whose own behaviour is switched off: the test moves it and
// sets whether it is in the air.
class TapHint : public UIScene {
  protected:
    void SetUp() override {
        UIScene::SetUp();
        LevelDesign::score = 0;
        avatarObject = GameObject::Create("Player");
        // x is deliberately off the lane's centre. The hint is expected at x = 0 and one unit
        // above the avatar, so (0.3, 1.5, -0.5) gives (0, 2.5, -0.5).
        avatarObject->transform()->SetPosition({0.3f, 1.5f, -0.5f});
        GameObject* hintObject = GameObject::Create("TapHint");
        hintObject->transform()->SetParent(avatarObject->transform(), false);
        tap = hintObject->AddComponent<SpriteRenderer>();
        hint = hintObject->AddComponent<TutorialText>();
        avatar = avatarObject->AddComponent<PlayerBehavior>();
        avatar->SetEnabled(false);
        // The hint's Init is expected to end up with this avatar as its player, so the instance
        // must be set before a test calls Init.
        PlayerBehavior::instance = avatar;
    }
    void TearDown() override {
        LevelDesign::score = 0;
        UIScene::TearDown();
    }
    // Frames until the hint first shows, within `limit`; -1 if it never does.
    int FramesUntilShown(int limit) {
        // The check comes before the step, so the result is the number of frames stepped, and 0
        // means the hint was already showing.
        for (int i = 0; i < limit; ++i) {
            if (tap->IsEnabled()) return i;
            Step();
        }
        return -1;
    }
    GameObject* avatarObject = nullptr;
    PlayerBehavior* avatar = nullptr;
    SpriteRenderer* tap = nullptr;
    TutorialText* hint = nullptr;
};

TEST_F(TapHint, AboveABestOfTwentyFiveThereIsNoHint) {
    // One above the limit. The next test stores 25 and still gets the hint, which pins the
    // boundary from both sides.
    PlayerPrefs::SetInt("Score", 26);
    hint->Init();
    EXPECT_FALSE(hint->gameObject()->activeSelf());
}

TEST_F(TapHint, ShowsAfterASecondOfRestAndAgainHighInTheFollowingFlight) {
    PlayerPrefs::SetInt("Score", 25);
    hint->Init();
    EXPECT_EQ(hint->player.get(), avatar);
    const int shownAfter = FramesUntilShown(100);
    // The tolerance allows two frames either way: 38 to 42 frames, or 0.95 to 1.05 s.
    EXPECT_NEAR(shownAfter / 40.0, 1.0, 0.051);
    EXPECT_TRUE(hint->tutOn);
    EXPECT_EQ(hint->transform()->position(), Vector3(0, 2.5f, -0.5f)) << "over the avatar's lane";

    avatar->isInAir = true;  // take-off
    Step(2);
    EXPECT_FALSE(tap->IsEnabled());
    // The prompt shows at 5.5 and is gone at 4.0, so the height limit lies between them; the test
    // does not fix its exact value.
    avatarObject->transform()->SetPosition({0, 5.5f, -0.5f});
    Step(2);
    EXPECT_TRUE(tap->IsEnabled()) << "stomp prompt high in the jump";
    avatarObject->transform()->SetPosition({0, 4.0f, -0.5f});
    Step(2);
    EXPECT_FALSE(tap->IsEnabled());
    avatar->isInAir = false;  // landed
    Step(2);
    EXPECT_FALSE(tap->IsEnabled());
    EXPECT_FALSE(hint->tutOn);
    // Two frames have already passed since landing, so the tolerance is wider here: 36 to 44
    // frames.
    EXPECT_NEAR(FramesUntilShown(100) / 40.0, 1.0, 0.101) << "the next rest shows it again";
}

TEST_F(TapHint, AJumpBeforeTheSecondOfRestShowsNoHintInThatFlight) {
    hint->Init();
    // 20 frames are half a second, too short a rest for the hint to appear.
    Step(20);
    avatar->isInAir = true;
    Step(2);
    // Higher than the 5.5 that brings up the prompt in the test above, so height cannot be the
    // reason it stays hidden.
    avatarObject->transform()->SetPosition({0, 6.0f, -0.5f});
    Step(10);
    EXPECT_FALSE(tap->IsEnabled());
    EXPECT_FALSE(hint->tutOn);
}

TEST_F(TapHint, EndsAtTheFirstCheckAfterTheRunReachesTenPoints) {
    hint->Init();
    // Set after Init, so the hint starts as usual and meets the ten points during its first rest.
    LevelDesign::score = 10;
    // Greater than 0 rules out both -1, never shown, and 0, already showing before a frame ran.
    EXPECT_GT(FramesUntilShown(100), 0) << "the rest under way still shows it";
    avatar->isInAir = true;
    Step(5);
    avatar->isInAir = false;
    Step(2);
    // 120 frames are 3 s, three times the rest that would normally bring the hint back.
    EXPECT_EQ(FramesUntilShown(120), -1);
}

}  // namespace
}  // namespace ui_test
