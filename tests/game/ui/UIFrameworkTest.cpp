// Screens and pages, the touch routing and the button base's state machine and animations.
#include <gtest/gtest.h>

#include <cmath>

#include "game/music/Sfx.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "tests/game/ui/UITestScene.h"

namespace ui_test {
namespace {

using Pages = std::vector<std::pair<UIType, int>>;

// Runs a UIManager over the small hierarchy of the shared scene and checks which page shows, which
// button each touch reaches, and how buttons scale and move. A test builds its pages and buttons,
// calls Init, then switches to a page, which starts the pop-in of that page's buttons. Tests that
// tap usually step past the pop-in first, because a button's touch area grows with its scale. The
// manager's state is static, so the base fixture resets it around each test.
class UIFramework : public UIScene {};

TEST_F(UIFramework, ExactlyOnePageOfOneScreenIsShown) {
    MakeStandard();
    InitManager();
    UIManager::SwitchUI(UIType::Play, 2);
    EXPECT_EQ(ShownPages(), (Pages{{UIType::Play, 2}}));
    UIManager::SwitchUI(UIType::Title, 1);
    EXPECT_EQ(ShownPages(), (Pages{{UIType::Title, 1}}));
    // With a page number alone the current screen stays, so this goes from title page 1 to title
    // page 0.
    UIManager::SwitchUI(0);
    EXPECT_EQ(ShownPages(), (Pages{{UIType::Title, 0}}));
    EXPECT_EQ(UIManager::currentState, UIType::Title);

    // A screen the template does not have: every present screen hides, nothing breaks.
    UIManager::SwitchUI(UIType::Credits, 0);
    EXPECT_TRUE(ShownPages().empty());
    UIManager::SwitchUI(UIType::Play, 4);
    EXPECT_EQ(ShownPages(), (Pages{{UIType::Play, 4}}));
}

TEST_F(UIFramework, ScreenSwitchesWaitForTheSceneCompositionButPageSwitchesDoNot) {
    MakeStandard();
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    // From here a switch that names a screen must be dropped whole: state, layer and visible page
    // all stay as they were. The switch by page number below still works.
    AssetHolder::isInitialized = false;
    UIManager::SwitchUI(UIType::Title, 1);
    EXPECT_EQ(UIManager::currentState, UIType::Play);
    EXPECT_EQ(UIManager::currentLayer, 0);
    EXPECT_EQ(ShownPages(), (Pages{{UIType::Play, 0}}));
    UIManager::SwitchUI(2);
    EXPECT_EQ(ShownPages(), (Pages{{UIType::Play, 2}}));
}

TEST_F(UIFramework, InitPublishesTheManagerAndKeepsItAcrossScenes) {
    MakeStandard();
    InitManager();
    EXPECT_EQ(UIManager::instance.get(), manager);
    EXPECT_EQ(UIManager::uiCamera.get(), cam);
    // The mask holds the single bit of the "UI" layer, the layer on which the scene helpers put
    // their buttons.
    EXPECT_EQ(UIManager::layerMask, 1u << LayerMask::NameToLayer("UI"));
    // The table records which screens Init found: Play was built by MakeStandard, Credits was not.
    EXPECT_TRUE(UIManager::types[static_cast<size_t>(UIType::Play)]);
    EXPECT_FALSE(UIManager::types[static_cast<size_t>(UIType::Credits)]);
    EXPECT_EQ(root->sceneHandle(), Engine::kPersistentScene);
}

TEST_F(UIFramework, PressHoldAndReleaseGoToTheButtonUnderTheTouchOfEachFrame) {
    MakeStandard();
    auto* a = Button(pages[{UIType::Play, 0}], {-3, 0, 0}, "A");
    auto* b = Button(pages[{UIType::Play, 0}], {3, 0, 0}, "B");
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    Step(50);

    Down({-3, 0, 0});
    Step();
    EXPECT_EQ(a->pressed, 1);
    // The first frame of a touch counts as a press and not yet as a hold; isPressing turns true
    // from the next frame.
    EXPECT_FALSE(UIManager::isPressing);
    Step(3);  // held still
    EXPECT_EQ(a->pressing, 3);
    EXPECT_TRUE(UIManager::isPressing);
    // Still inside B, whose 2-unit box spans x 2 to 4 and y -1 to 1. The finger changes buttons
    // without lifting.
    Move({3, 0.5f, 0});
    Step();
    // B gets the hold although it never got a press, since each frame looks up the button under
    // the touch afresh.
    EXPECT_EQ(b->pressing, 1);
    Up({3, 0.5f, 0});
    Step();
    EXPECT_EQ(a->released, 0) << "no capture of the button pressed first";
    EXPECT_EQ(b->released, 1);
    EXPECT_EQ(b->pressed, 0);
    // A never hears of the release, so it keeps the state its press gave it.
    EXPECT_EQ(a->currentAnimationState, AnimationState::PRESSED);
    EXPECT_EQ(b->currentAnimationState, AnimationState::RELEASED);

    Tap({0, 5, 0});  // empty space
    // The totals are those from before this tap, one press on A and one release on B, so a tap on
    // empty space reached neither.
    EXPECT_EQ(a->pressed + b->pressed, 1);
    EXPECT_EQ(a->released + b->released, 1);
}

TEST_F(UIFramework, AButtonOfAnotherPageNumberIgnoresTouchesUntilItsPageIsShownAgain) {
    MakeStandard();
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    GameObject* dot = GameObject::Create("Dot");
    dot->layer = LayerMask::NameToLayer("UI");
    dot->transform()->SetPosition({1, 2, 0});
    dot->transform()->SetLocalScale({0.5f, 0.5f, 1});
    // The object is scaled by 0.5, so a 4-unit box covers 2 units in the world, like the other
    // buttons.
    dot->AddComponent<BoxCollider2D>()->size = {4, 4};
    auto* button = dot->AddComponent<ProbeButton>();
    button->isIgnoreScreen = true;
    // The button is made after Init, so AddButton has to do its setup: it puts the button under
    // the page and takes the starting scale and position from the object.
    UIManager::AddButton(button, UIType::Play, 0);

    Transform* page = pages[{UIType::Play, 0}]->transform();
    EXPECT_EQ(dot->transform()->parent(), page);
    EXPECT_EQ(button->initScale, Vector3(0.5f, 0.5f, 1));
    EXPECT_EQ(button->initPosition, (Vector3{1, 2, 0}));
    EXPECT_EQ(button->layer, 1000);
    Tap({1, 2, 0});
    EXPECT_EQ(button->pressed + button->released, 0) << "layer 1000 matches no page";

    // Switching to the page already shown is enough to give the button its real page number, 0, in
    // place of 1000.
    UIManager::SwitchUI(UIType::Play, 0);
    EXPECT_EQ(button->layer, 0);
    Step(50);
    Tap({1, 2, 0});
    EXPECT_EQ(button->pressed, 1);
    EXPECT_EQ(button->released, 1);

    // No page 9 exists, so the call must log a single error rather than fail.
    UIManager::AddButton(button, UIType::Play, 9);
    EXPECT_EQ(CountLogs(LogLevel::Error, "AddButton"), 1);
}

TEST_F(UIFramework, ReleaseSoundsDrawFromAllButTheLastClip) {
    MakeStandard();
    Sfx* sfx = GameObject::Create("Sfx")->AddComponent<Sfx>();
    auto clip = [](const char* name) {
        return AudioClip::Create(name, std::vector<float>(4800, 0.1f), 1, 48000);
    };
    Clip first = clip("first"), second = clip("second"), press = clip("press");
    auto* button = Button(pages[{UIType::Play, 0}], {0, 0, 0});
    // The draw leaves out the last entry, so with two clips the first is the sole candidate. The
    // press list has one clip, which must still play.
    button->releasedSfx = {first, second};
    button->pressedSfx = {press};
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    Step(45);  // the pop-in starts from nothing: a touch in its first frame misses
    // If the second clip could be drawn with even odds, 30 taps would miss it about once in a
    // billion runs, so the repetition makes a random choice testable.
    for (int i = 0; i < 30; ++i) {
        Down({0, 0, 0});
        Step();
        ASSERT_EQ(button->pressed, i + 1);
        // ASSERT ends the test here, because back() on an empty list in the next line would be
        // undefined.
        ASSERT_FALSE(sfx->playingSfx.empty());
        EXPECT_EQ(sfx->playingSfx.back()->clip(), press) << "a single clip always plays";
        Up({0, 0, 0});
        Step();
        EXPECT_EQ(sfx->playingSfx.back()->clip(), first) << "tap " << i;
    }
    EXPECT_EQ(button->released, 30);
}

// Scale of the button's x axis after each frame, from the frame of the switch on.
std::vector<float> RecordScale(UIScene& scene, std::function<void()> stepFrame, UIButton* b,
                               int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        // The scale is read before the frame is stepped, so entry i is the state after i frames.
        // Dividing by initScale makes 1 mean full size for a button of whatever scale.
        out.push_back(b->transform()->localScale().x / b->initScale.x);
        stepFrame();
    }
    return out;
}

class PopIn : public UIScene, public ::testing::WithParamInterface<float> {};

// The pop-in runs on real time, so it looks the same when the game is all but stopped.
TEST_P(PopIn, WaitsItsDelayThenSettlesElasticallyInOneSecond) {
    // Set after SetUp, which puts the time scale back to 1.
    Time::timeScale = GetParam();
    MakeStandard();
    auto* b = Button(pages[{UIType::Play, 0}], {0, 0, 0});
    b->delay = 0.3f;
    // A full size other than 1 shows that the animation ends at the button's own scale and not at
    // a fixed one.
    b->initScale = {2, 2, 1};
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    auto scales = RecordScale(
        *this, [this] { Step(); }, b, 80);

    int firstVisible = -1, settled = -1;
    float peak = 0;
    for (int i = 0; i < static_cast<int>(scales.size()); ++i) {
        if (firstVisible < 0 && scales[i] > 0) firstVisible = i;
        peak = std::max(peak, scales[i]);
        // The elastic curve crosses full size on its way to the overshoot, so a reading of exactly
        // 1 in the first five frames after appearing does not count. If the button appears at
        // frame 12, frame 18 is the earliest that can.
        if (settled < 0 && firstVisible >= 0 && scales[i] == 1.0f && i > firstVisible + 5)
            settled = i;
    }
    // Frames are 1/40 s: visible from 0.3 s, full size after another second.
    EXPECT_NEAR(firstVisible / 40.0, 0.3, 0.051);
    EXPECT_GT(peak, 1.1f) << "elastic overshoot";
    // 1.3 s is frame 52, the delay of 0.3 s plus one second; 50 to 54 pass.
    EXPECT_NEAR(settled / 40.0, 1.3, 0.051);
    for (int i = settled; i < static_cast<int>(scales.size()); ++i) EXPECT_EQ(scales[i], 1.0f);
    EXPECT_EQ(b->transform()->localScale(), Vector3(2, 2, 1));
    EXPECT_EQ(b->currentAnimationState, AnimationState::START);
}

// At 0.001 the 80 recorded frames cover just 0.002 s of game time, so a pop-in run on scaled time
// would never get past its delay.
INSTANTIATE_TEST_SUITE_P(TimeScales, PopIn, ::testing::Values(1.0f, 0.001f));

TEST_F(UIFramework, SwitchingToTheCurrentPageReplaysThePopIn) {
    MakeStandard();
    auto* b = Button(pages[{UIType::Play, 0}], {0, 0, 0});
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    Step(60);
    ASSERT_EQ(b->transform()->localScale(), Vector3::one());
    // The count so far is stored because the earlier setup may already have called OnInit; what
    // matters is that the repeated switch adds exactly one.
    const int inits = b->inits;
    UIManager::SwitchUI(UIType::Play, 0);
    EXPECT_EQ(b->inits, inits + 1);
    EXPECT_EQ(b->currentAnimationState, AnimationState::START);
    // No frame has run since the switch, so the switch itself must shrink the button, or it would
    // flash at full size for a frame.
    EXPECT_LT(b->transform()->localScale().x, 1.0f) << "popping in from nothing again";
    Step(4);
    EXPECT_NE(b->transform()->localScale(), Vector3::one());
    Step(60);
    EXPECT_EQ(b->transform()->localScale(), Vector3::one());
}

TEST_F(UIFramework, ReleasePopsTheButtonAgainAndStaysReleased) {
    MakeStandard();
    auto* b = Button(pages[{UIType::Play, 0}], {0, 0, 0});
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    Step(60);
    Down({0, 0, 0});
    Step();
    EXPECT_EQ(b->transform()->localScale(), Vector3::one()) << "pressing shows no animation";
    Up({0, 0, 0});
    Step();
    EXPECT_EQ(b->currentAnimationState, AnimationState::RELEASED);
    EXPECT_LT(b->transform()->localScale().x, 1.0f) << "one frame into the pop";
    // 21 frames after the release, about 0.53 s. The 25 that follow bring it to 46 frames, 1.15 s,
    // past the one-second pop.
    Step(20);
    EXPECT_NE(b->transform()->localScale(), Vector3::one()) << "still settling after half a second";
    Step(25);
    EXPECT_EQ(b->transform()->localScale(), Vector3::one());
    EXPECT_EQ(b->currentAnimationState, AnimationState::RELEASED);
}

TEST_F(UIFramework, PressibleButtonsAreHeldInPlaceAndOthersEndAtOnce) {
    MakeStandard();
    auto* held = Button(pages[{UIType::Play, 0}], {-3, 0, 0}, "Held");
    auto* loose = Button(pages[{UIType::Play, 0}], {0, 3, 0}, "Loose");
    // This button keeps its pop-in but gives up the position hold, so moving it by hand must last.
    loose->isAutoCorrectPosition = false;
    auto* fixed = Button(pages[{UIType::Play, 0}], {3, 0, 0}, "NotPressible");
    // A button that is not pressible skips the pop-in and goes straight to END at full size.
    fixed->isPressible = false;
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    EXPECT_EQ(fixed->currentAnimationState, AnimationState::END);
    EXPECT_EQ(fixed->transform()->localScale(), Vector3::one()) << "no pop-in without a delay";

    Step(5);
    // Both buttons are pushed off their places while shown. One frame later the held one is back
    // at its initPosition and the loose one stays where it was put.
    held->transform()->SetLocalPosition({-1, -1, 0});
    loose->transform()->SetLocalPosition({1, 1, 0});
    Step();
    EXPECT_EQ(held->transform()->localPosition(), Vector3(-3, 0, 0));
    EXPECT_EQ(loose->transform()->localPosition(), Vector3(1, 1, 0));
    Tap({3, 0, 0});
    EXPECT_EQ(fixed->released, 1) << "a button that ended still takes touches";
}

TEST(UIButtonPosition, ButtonsMoveOutwardWithTheScreenWidthUpToThreeByFour) {
    struct Case {
        float x0, ratio, expected;
    } cases[] = {
        {2.0f, 1.0f, 2.0f},   {2.0f, 1.2f, 2.5f},  {2.0f, 1.5f, 2.0f + 2.5f * (1.33481f - 1.0f)},
        {-1.0f, 1.2f, -1.5f}, {0.0f, 1.2f, -0.5f},  // the centre counts as the left side
        {1.0f, 0.9f, 0.75f},                        // narrower screens move buttons inward
    };
    // The shift is 2.5 times the ratio's distance from 1, away from the centre, whatever x0 is: 2
    // at 1.2 gives 2 + 2.5 * 0.2 = 2.5, and -1 gives -1.5. Ratios above 1.33481 count as 1.33481,
    // so 1.5 moves a button no further than that. Below 1 the shift changes sign: 1 at 0.9 gives
    // 0.75.
    for (const Case& c : cases)
        EXPECT_NEAR(UIButton::CorrectedX(c.x0, c.ratio), c.expected, 1e-5f)
            << c.x0 << " at " << c.ratio;
}

TEST_F(UIFramework, AButtonWithoutAnAuthoredPlacementKeepsTheOneItsObjectWasGiven) {
    MakeStandard();
    GameObject* go = ButtonObject(pages[{UIType::Play, 0}], {2, 3, 0}, "Unplaced");
    go->transform()->SetLocalScale({0.5f, 0.5f, 1});
    // Added directly and not through the Button helper, which would fill in initPosition; here it
    // stays unset and the object's own position and scale must survive.
    auto* unplaced = go->AddComponent<ProbeButton>();
    unplaced->isIgnoreScreen = true;
    auto* authored = Button(pages[{UIType::Play, 0}], {-2, -3, 0}, "Authored");
    // An authored position wins over the object's: it was made at (-2, -3) and must end at (-1,
    // -1).
    authored->initPosition = {-1, -1, 0};
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    Step(60);
    EXPECT_EQ(unplaced->transform()->localPosition(), (Vector3{2, 3, 0}));
    EXPECT_EQ(unplaced->transform()->localScale(), (Vector3{0.5f, 0.5f, 1}));
    EXPECT_EQ(authored->transform()->localPosition(), (Vector3{-1, -1, 0}));
}

TEST_F(UIFramework, InitPlacesButtonsForTheScreenShape) {
    Screen::width = 720;  // 3:4
    MakeStandard();
    auto* right = Button(pages[{UIType::Play, 0}], {2, 1, 0}, "Right");
    // The Button helper turns isIgnoreScreen on, so a test of the screen correction has to turn it
    // off.
    right->isIgnoreScreen = false;
    auto* ignoring = Button(pages[{UIType::Play, 0}], {2, -1, 0}, "Ignoring");
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    Step(2);
    // 3:4 is 0.75 and 9:16 is 0.5625, so the ratio is 4/3, just under the cap, and x moves from 2
    // to about 2.833.
    EXPECT_NEAR(right->transform()->localPosition().x, 2.0f + 2.5f * (4.0f / 3.0f - 1.0f), 1e-4f);
    EXPECT_EQ(right->transform()->localPosition().y, 1.0f);
    EXPECT_EQ(ignoring->transform()->localPosition(), Vector3(2, -1, 0));
}

TEST_F(UIFramework, AWindowResizedToAnotherShapeMovesTheShownButtonsToTheirPlaceForIt) {
    // The rectangle is static, so the test starts from the full screen and puts that back at the
    // end.
    CameraRectFixedByBanner::rect = {0, 0, 1, 1};
    MakeStandard();
    auto* right = Button(pages[{UIType::Play, 0}], {2, 1, 0}, "Right");
    right->isIgnoreScreen = false;
    InitManager();
    UIManager::SwitchUI(UIType::Play, 0);
    Step(2);
    EXPECT_NEAR(right->transform()->localPosition().x, 2.0f, 1e-4f) << "9:16";
    // To a landscape window, boxed at 3:4: the shape factor is the box's, from the new size.
    Screen::width = 1280;
    Screen::height = 720;
    // The scene has no component that refits the rectangle, so the test does it as a resize would.
    CameraRectFixedByBanner::rect = CameraRectFixedByBanner::FittedRect(1280, 720);
    // The 3:4 box in a 720-high window is 540 wide, which gives 4/3. The bare window, 1280 by 720,
    // would give about 3.16.
    EXPECT_NEAR(AssetHolder::screenRatioAdjust(), 4.0f / 3.0f, 1e-4f);
    // There is no new SwitchUI, so the frames alone must notice the new shape and move the button.
    Step(2);
    EXPECT_NEAR(right->transform()->localPosition().x, 2.0f + 2.5f * (4.0f / 3.0f - 1.0f), 1e-4f);
    // And back.
    Screen::width = 540;
    Screen::height = 960;
    CameraRectFixedByBanner::rect = CameraRectFixedByBanner::FittedRect(540, 960);
    Step(2);
    // Back at exactly 2: the place is worked out from the designed position each time, so repeated
    // resizes do not add up.
    EXPECT_NEAR(right->transform()->localPosition().x, 2.0f, 1e-4f);
    CameraRectFixedByBanner::rect = {0, 0, 1, 1};
}

}  // namespace
}  // namespace ui_test
