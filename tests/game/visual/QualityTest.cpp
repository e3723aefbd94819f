// Quality levels: resolutions by level, the stored level and its cycle, how a level reaches a
// desktop window and a phone, and the cameras' viewport rectangle.
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/core/Stats.h"
#include "tests/game/visual/VisualTest.h"

namespace {

using namespace platform;
using game::GameQualitySetting;
using Q = game::GameQualitySetting::Quality;

// Sets a quality level through the stored "quality" number or SwitchQuality and checks the three
// places it shows: the applied resolution, the render scale and the screen size. The stored
// numbers are 0 for Medium, 1 for High and 2 for Low, and a switch steps down by one, going from 0
// round to 2. On the desktop only the render scale changes, while on a phone the screen itself is
// resized.
class QualityTest : public visual_test::VisualTest {
  protected:
    // Turns the two output arguments into a pair, so width and height are compared in one check.
    static std::pair<int, int> Applied() {
        int w = 0, h = 0;
        GameQualitySetting::appliedResolution(w, h);
        return {w, h};
    }
};

// Medium is 0.9 of each side and Low 0.75: 1080 * 0.9 = 972 and 1920 * 0.75 = 1440. The halves in
// the last rows pin down the rounding.
TEST_F(QualityTest, ResolutionOfEachLevel) {
    struct Case {
        int w, h;
        Q q;
        int ew, eh;
    } cases[] = {
        {1080, 1920, Q::Medium, 972, 1728},
        {1080, 1920, Q::Low, 810, 1440},
        {1080, 1920, Q::High, 1080, 1920},
        {1125, 2436, Q::Low, 844, 1827},              // 843.75 rounds up
        {1125, 2436, Q::Medium, 1012, 2192},          // 1012.5 goes to the even neighbour
        {1125, 2436, static_cast<Q>(7), 1125, 2436},  // an unknown level: full size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " level " +
                     std::to_string(static_cast<int>(c.q)));
        int w = 0, h = 0;
        GameQualitySetting::ResolutionFor(c.q, c.w, c.h, w, h);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

TEST_F(QualityTest, FreshInstallIsLowAndTheCycleIsLowHighMedium) {
    EXPECT_EQ(GameQualitySetting::CurrentQuality(), Q::Low);
    GameQualitySetting::RefreshResolution();
    EXPECT_EQ(Applied(), std::make_pair(810, 1440));
    // A desktop window keeps its size; the renderer draws at the level's fraction.
    EXPECT_FLOAT_EQ(RenderSettings::resolutionScale, 0.75f);
    EXPECT_EQ(Screen::width, 1080);
    EXPECT_FALSE(Screen::fullScreen());

    const Q order[] = {Q::High, Q::Medium, Q::Low};
    const std::pair<int, int> sizes[] = {{1080, 1920}, {972, 1728}, {810, 1440}};
    const float scales[] = {1.0f, 0.9f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        GameQualitySetting::SwitchQuality();
        EXPECT_EQ(GameQualitySetting::CurrentQuality(), order[i]);
        // The default of -1 is no valid level, so the check fails if the switch did not store its
        // choice.
        EXPECT_EQ(PlayerPrefs::GetInt("quality", -1), static_cast<int>(order[i]));
        EXPECT_EQ(Applied(), sizes[i]);
        EXPECT_FLOAT_EQ(RenderSettings::resolutionScale, scales[i]);
    }
    auto stats = Stats::Collect();
    ASSERT_TRUE(stats.contains("quality"));
    // Three switches have come back to Low, so the stats must report level 2 and its 810 width.
    EXPECT_EQ(stats["quality"]["level"], 2);
    EXPECT_EQ(stats["quality"]["width"], 810);
}

TEST_F(QualityTest, OnAPhoneTheScreenItselfChangesAndAlwaysFromTheNativeSize) {
    Application::platform = RuntimePlatform::Android;
    SetScreen(1125, 2436);
    PlayerPrefs::SetInt("quality", 0);
    GameQualitySetting::RefreshResolution();
    EXPECT_EQ(Screen::width, 1012);
    EXPECT_EQ(Screen::height, 2192);
    EXPECT_TRUE(Screen::fullScreen());
    // Three presses come back to the start, scaling the native size each time.
    for (int i = 0; i < 3; ++i) GameQualitySetting::SwitchQuality();
    EXPECT_EQ(GameQualitySetting::CurrentQuality(), Q::Medium);
    EXPECT_EQ(Screen::width, 1012);
    EXPECT_EQ(Screen::height, 2192);
    int w = 0, h = 0;
    // The remembered native size must stay as it was, although Screen now reports the smaller one.
    GameQualitySetting::screenSize(w, h);
    EXPECT_EQ(w, 1125);
    EXPECT_EQ(h, 2436);
}

TEST_F(QualityTest, AStoredLevelOutOfRangeGivesFullSizeAndTheNextSwitchRecovers) {
    // Covers a number above the range and one below it. Refreshing only falls back to full size;
    // the switch is what puts a valid level in the store.
    for (int stored : {7, -5}) {
        SCOPED_TRACE(stored);
        PlayerPrefs::SetInt("quality", stored);
        GameQualitySetting::RefreshResolution();
        EXPECT_EQ(Applied(), std::make_pair(1080, 1920));
        EXPECT_FLOAT_EQ(RenderSettings::resolutionScale, 1.0f);
        GameQualitySetting::SwitchQuality();
        int level = PlayerPrefs::GetInt("quality", -1);
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 2);
    }
    PlayerPrefs::SetInt("quality", 7);
    GameQualitySetting::SwitchQuality();
    EXPECT_EQ(PlayerPrefs::GetInt("quality", -1), 0);  // (7 - 1 + 3) mod 3
}

TEST_F(QualityTest, CamerasTakeTheWholeScreenOnTheirFirstFrame) {
    Camera* cam = MakeMainCamera();
    // Starts from a rectangle other than the full screen, so the final check can pass only if the
    // component wrote to the camera.
    cam->rect = {0, 0.1f, 1, 0.8f};
    cam->gameObject()->AddComponent<game::CameraRectFixedByBanner>();
    game::CameraRectFixedByBanner::SetRect(150);  // a banner's height changes nothing
    EXPECT_EQ(game::CameraRectFixedByBanner::rect, Rect(0, 0, 1, 1));
    Step(1);
    EXPECT_EQ(cam->rect, Rect(0, 0, 1, 1));
}

}  // namespace
