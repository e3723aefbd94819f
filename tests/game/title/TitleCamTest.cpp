// The title's tap rules: where and how a tap starts a run.
#include <gtest/gtest.h>

#include "game/general/AssetHolder.h"
#include "game/general/ResetForTests.h"
#include "game/music/Music.h"
#include "game/progression/TrophyManager.h"
#include "game/title/TitleCam.h"
#include "game/ui/TouchController.h"
#include "game/ui/UIManager.h"
#include "platform/render/Camera.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

using namespace platform;
using namespace game;

// Feeds simulated touches and key presses to a live title controller and reads back whether it
// started a run or asked to quit. The band check is a plain call on a fraction of the screen
// height, with both edges excluded. The other tests build a small scene, wait out the arrival
// sequence, then send press, move and release in separate frames. Frames run at 40 a second, so 20
// steps are half a second.
TEST(TitleTap, TheStartBandIsStrictlyBetweenTenAndFiftyFivePercent) {
    EXPECT_FALSE(TitleCam::InStartBand(0.10f));
    EXPECT_TRUE(TitleCam::InStartBand(0.1001f));
    EXPECT_TRUE(TitleCam::InStartBand(0.3f));
    EXPECT_TRUE(TitleCam::InStartBand(0.5499f));
    EXPECT_FALSE(TitleCam::InStartBand(0.55f));
    EXPECT_FALSE(TitleCam::InStartBand(0.9f));
}

namespace {
class TitleTaps : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::OpenInMemory();
        game::ResetForTests();
        AssetHolder::isInitialized = true;  // screen switches take effect
        Screen::width = 540;
        Screen::height = 960;
        GameObject* camGo = GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 4, -10});
        camGo->AddComponent<Camera>()->orthographicSize = 4.0f;
        music = GameObject::Create("Music")->AddComponent<Music>();
        // Song 1 is playable without trophies, so the lock does not block the taps unless a test
        // selects another song.
        music->que = 1;
        GameObject* title = GameObject::Create("TitleCam");
        title->transform()->SetPosition({0, 4.25f, -10});
        cam = title->AddComponent<TitleCam>();
        touch = GameObject::Create("Touch")->AddComponent<TouchController>();
        ASSERT_TRUE(StepUntil([&] { return cam->isInputable; }, 200))
            << "the arrival sequence ends";
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The reset runs while the in-memory preferences are still open, as in SetUp, and they
        // close last.
        game::ResetForTests();
        PlayerPrefs::Close();
    }
    // A press at (x, fraction of the height) and a release `drag` pixels further right.
    void TapAt(float heightFraction, float drag = 0.0f) {
        // The x is the middle of the 540 pixel width. A fraction of 0.3 gives y = 288, the point
        // the button test presses by hand.
        Vector2 at(270, heightFraction * 960.0f);
        Input::PointerDown(at);
        Step();
        Input::PointerMove(at + Vector2(drag, 0));
        Step();
        Input::PointerUp(at + Vector2(drag, 0));
        Step(2);
    }
    Music* music = nullptr;
    TitleCam* cam = nullptr;
    TouchController* touch = nullptr;
};
}  // namespace

TEST_F(TitleTaps, AShortTapInsideTheBandStartsTheRun) {
    TapAt(0.3f);
    EXPECT_TRUE(cam->isStart);
}

TEST_F(TitleTaps, TapsOutsideTheBandOrDragsDoNot) {
    // 0.1 is the excluded lower edge itself and 0.56 lies just above the upper one.
    for (float y : {0.05f, 0.1f, 0.56f, 0.8f}) {
        TapAt(y);
        EXPECT_FALSE(cam->isStart) << y;
    }
    TapAt(0.3f, 12.0f);
    EXPECT_FALSE(cam->isStart) << "a drag of 10 pixels or more is not a tap";
    // The tap that does start comes last, because the earlier checks need isStart to be still
    // false.
    TapAt(0.3f, 9.0f);
    EXPECT_TRUE(cam->isStart) << "9 pixels still is";
}

TEST_F(TitleTaps, AButtonReleaseALockedSongOrASubPageBlockTheTap) {
    Input::PointerDown({270, 288});
    Step();
    // Set between press and release, since the release is what decides about a tap.
    touch->isTouchingAnyWhere = true;  // a UI button took the release
    Input::PointerUp({270, 288});
    Step(2);
    EXPECT_FALSE(cam->isStart);

    music->que = 5;  // no trophy opens song 5 yet
    TapAt(0.3f);
    EXPECT_FALSE(cam->isStart);
    // Back to the playable song, so that only the open page can block the next tap.
    music->que = 1;

    UIManager::SwitchUI(UIType::Title, 1);
    TapAt(0.3f);
    EXPECT_FALSE(cam->isStart);
    EXPECT_EQ(UIManager::currentLayer, 0) << "a short tap closes the options page";
    TapAt(0.3f);
    EXPECT_TRUE(cam->isStart);
}

TEST_F(TitleTaps, TheBackKeyShowsTheToastThenQuitsWithinOneAndAHalfSeconds) {
    Input::KeyDown(KeyCode::Escape);
    Step();
    Input::KeyUp(KeyCode::Escape);
    // With the step before it, the second press comes 71 frames (1.775 s) after the first. It
    // therefore counts as a new first press, and the third one, 21 frames later, quits.
    Step(70);  // 1.75 s: too late for the second press
    Input::KeyDown(KeyCode::Escape);
    Step();
    Input::KeyUp(KeyCode::Escape);
    EXPECT_FALSE(Application::quitRequested());
    Step(20);  // 0.5 s later
    Input::KeyDown(KeyCode::Escape);
    Step();
    EXPECT_TRUE(Application::quitRequested());
}
