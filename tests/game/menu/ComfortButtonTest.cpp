// The comfort switches of the options page: a tap turns reduced flashing or reduced motion on
// or off in the store, the icon shows which, and deleting the data turns both off.
#include <gtest/gtest.h>

#include "game/menu/ComfortButton.h"
#include "game/menu/DeleteDataCheckButton.h"
#include "game/visual/Comfort.h"
#include "platform/store/PlayerPrefs.h"
#include "tests/game/menu/MenuTestScene.h"

namespace {

using namespace menu_test;
using game::Comfort;
using game::ComfortButton;

class ComfortButtons : public MenuScene {};

TEST_F(ComfortButtons, ATapSwitchesItsSettingTheIconShowsItAndDeletingTheDataTurnsBothOff) {
    auto* flashing = SpriteButton<ComfortButton>(1, {-2, 0, 0}, "ReducedFlashing");
    auto* motion = SpriteButton<ComfortButton>(1, {2, 0, 0}, "ReducedMotion");
    flashing->setting = ComfortButton::Setting::ReducedFlashing;
    motion->setting = ComfortButton::Setting::ReducedMotion;
    Start(1);
    Step(200);
    EXPECT_NEAR(RendererOf(flashing)->color.a, 0.5f, 1e-3f) << "off: dim";

    struct Case {
        ComfortButton* button;
        const char* key;
    };
    for (const Case& c :
         {Case{flashing, Comfort::PP_ReducedFlashing}, Case{motion, Comfort::PP_ReducedMotion}}) {
        EXPECT_EQ(platform::PlayerPrefs::GetInt(c.key, -1), -1)
            << c.key << " is not stored until chosen";
        Down(PositionOf(c.button));
        Step();
        Up(PositionOf(c.button));
        Step();
        EXPECT_EQ(platform::PlayerPrefs::GetInt(c.key, -1), 1) << c.key;
        Step(200);
        EXPECT_NEAR(RendererOf(c.button)->color.a, 1.0f, 1e-3f) << c.key << " on: bright";
    }
    EXPECT_TRUE(Comfort::ReducedFlashing());
    EXPECT_TRUE(Comfort::ReducedMotion());
    // A second tap turns it off again.
    Down(PositionOf(motion));
    Step();
    Up(PositionOf(motion));
    Step();
    EXPECT_EQ(platform::PlayerPrefs::GetInt(Comfort::PP_ReducedMotion, -1), 0);
    EXPECT_TRUE(Comfort::ReducedFlashing()) << "each switch is its own";

    game::DeleteDataCheckButton::EraseAll();
    EXPECT_FALSE(Comfort::ReducedFlashing());
    EXPECT_FALSE(Comfort::ReducedMotion());
    Step(200);
    EXPECT_NEAR(RendererOf(flashing)->color.a, 0.5f, 1e-3f) << "the icon follows the erased store";
}

}  // namespace
