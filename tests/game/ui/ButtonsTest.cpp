// Buttons of other screens built on the base: the title's button block, the quality switch.
#include <gtest/gtest.h>

#include "game/ui/ButtonBlock.h"
#include "game/ui/QualityButton.h"
#include "game/ui/TouchController.h"
#include "game/visual/GameQualitySetting.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/game/ui/UITestScene.h"

namespace ui_test {
namespace {

// Checks two buttons on title pages: which part of a touch they claim for themselves, and how the
// quality button steps through its levels. The fixture builds the standard pages and registers a
// touch controller, whose isTouchingAnyWhere flag the buttons raise. Each test adds its buttons
// before InitManager and then switches to their page.
class TitleButtons : public UIScene {
  protected:
    void SetUp() override {
        UIScene::SetUp();
        MakeStandard();
        touch = GameObject::Create("TouchController")->AddComponent<TouchController>();
        TouchController::script = touch;
    }
    TouchController* touch = nullptr;
};

TEST_F(TitleButtons, ButtonsTellTheTitleThatTheirTouchWasNotATap) {
    Button<ButtonBlock>(pages[{UIType::Title, 0}], {-3, 0, 0}, "Block");
    Button(pages[{UIType::Title, 0}], {3, 0, 0}, "Plain");
    InitManager();
    UIManager::SwitchUI(UIType::Title, 0);
    Step(45);

    Down({-3, 0, 0});
    Step();
    EXPECT_TRUE(touch->isTouchingAnyWhere) << "the block takes the press";
    // Cleared by hand, so the check after the release can only see a flag raised by the release.
    touch->isTouchingAnyWhere = false;
    // Slides off the block to an empty spot, so no button is under the finger when it lifts.
    Move({0, 5, 0});
    Step();
    Up({0, 5, 0});
    Step();
    EXPECT_FALSE(touch->isTouchingAnyWhere) << "a release over nothing is the title's";

    Down({3, 0, 0});
    Step();
    EXPECT_FALSE(touch->isTouchingAnyWhere) << "a plain button's press is not";
    Up({3, 0, 0});
    Step();
    EXPECT_TRUE(touch->isTouchingAnyWhere) << "but its release is";
}

TEST_F(TitleButtons, TheQualityButtonCyclesLowHighMediumAndShowsTheLevel) {
    PlayerPrefs::DeleteAll();
    // The flag is static, so it is cleared with the preferences to imitate a first launch, and
    // again at the end for the next test.
    GameQualitySetting::screenSizeInited = false;
    Sprite* high = Sprites::WhiteSquare();
    Sprite* low = Sprites::SoftCircle();
    Sprite medium;
    GameObject* go = ButtonObject(pages[{UIType::Title, 1}], {0, 0, 0}, "Quality");
    // Kept inactive until the three sprites are set; the button shows its level on activation,
    // before any frame is stepped.
    go->SetActive(false);
    auto* r = go->AddComponent<SpriteRenderer>();
    auto* q = AddButtonTo<QualityButton>(go);
    q->QHigh = high;
    q->QMedium = &medium;
    q->Qlow = low;
    go->SetActive(true);
    EXPECT_EQ(r->sprite, low) << "a fresh install is at Low";

    InitManager();
    UIManager::SwitchUI(UIType::Title, 1);
    Step(45);
    std::vector<Sprite*> seen;
    for (int i = 0; i < 3; ++i) {
        Tap({0, 0, 0});
        Step(45);
        seen.push_back(r->sprite);
    }
    // Compared by address. From Low, the taps lead to High, Medium and back to Low.
    EXPECT_EQ(seen, (std::vector<Sprite*>{high, &medium, low}));
    EXPECT_EQ(GameQualitySetting::CurrentQuality(), GameQualitySetting::Quality::Low);
    GameQualitySetting::screenSizeInited = false;
}

}  // namespace
}  // namespace ui_test
