// Texts and views that must stay readable whatever the theme or the window: the rim chosen
// against a text's colour, and the box the cameras draw into.
#include <gtest/gtest.h>

#include <cmath>

#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/GameQualitySetting.h"
#include "game/visual/TextOutline.h"
#include "platform/core/GameObject.h"
#include "platform/render/TextMesh.h"
#include "tests/support/EngineTest.h"

using namespace platform;
using namespace game;

namespace {

TEST(Readability, EveryTextColourGetsARimOfAtLeastThreeToOne) {
    // The cycle's extremes and the colours that were hard to read: dark blue, navy, mid grey
    // (the colour where black and white are nearest to each other), yellow, white, black.
    const Color cases[] = {{0.05f, 0.05f, 0.45f, 1},
                           {0.1f, 0.1f, 0.25f, 1},
                           {0, 0, 1, 1},
                           {0.46f, 0.46f, 0.46f, 1},
                           {0.5f, 0.5f, 0.5f, 1},
                           {1, 1, 0, 1},
                           {1, 1, 1, 1},
                           {0, 0, 0, 1},
                           {1, 0, 0, 1},
                           {0, 1, 0, 1},
                           {0, 0.6f, 0.6f, 0.4f}};
    for (const Color& c : cases) {
        const Color rim = OutlineFor(c);
        EXPECT_GE(ContrastRatio(c, rim), 3.0f) << c.r << " " << c.g << " " << c.b;
        EXPECT_FLOAT_EQ(rim.a, c.a) << "the rim fades with its text";
    }
    EXPECT_NEAR(ContrastRatio({1, 1, 1, 1}, {0, 0, 0, 1}), 21.0f, 1e-3f);
    EXPECT_EQ(OutlineFor({0.05f, 0.05f, 0.45f, 1}).r, 1.0f) << "dark blue gets a light rim";
    EXPECT_EQ(OutlineFor({1, 1, 0, 1}).r, 0.0f) << "yellow gets a dark rim";
}

class Outline : public testing_support::EngineTest {};

TEST_F(Outline, TheRimFollowsTheTextItSurrounds) {
    GameObject* go = GameObject::Create("Score");
    auto* text = go->AddComponent<TextMesh>();
    text->text = "7";
    text->characterSize = 0.05f;
    text->fontSize = 64;
    text->sortingOrder = 60;
    text->color = Color(0.05f, 0.05f, 0.45f, 1);
    auto* outline = go->AddComponent<TextOutline>();
    Step();
    ASSERT_EQ(outline->copies().size(), 8u);

    text->text = "12";
    text->characterSize = 0.4f;
    text->color = Color(1, 1, 0, 0.5f);
    Step();
    for (TextMesh* copy : outline->copies()) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->text, "12");
        EXPECT_FLOAT_EQ(copy->characterSize, 0.4f);
        EXPECT_EQ(copy->sortingOrder, 59) << "drawn just under the text";
        EXPECT_EQ(copy->color, Color(0, 0, 0, 0.5f));
        const Vector3 offset = copy->transform()->localPosition();
        EXPECT_NEAR(std::hypot(offset.x, offset.y), text->emSize() * outline->width, 1e-4f);
    }
}

TEST(ScreenFitting, ViewsAreBoxedToShapesFromNineBySixteenToThreeByFour) {
    struct Case {
        int w, h;
        Rect expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 1, 1}},  // 9:16, the shape the screens are drawn for
        {1080, 1920, {0, 0, 1, 1}},
        {768, 1024, {0, 0, 1, 1}},                   // 3:4, the widest laid out in full
        {1280, 720, {0.2890625f, 0, 0.421875f, 1}},  // 16:9: a 3:4 column
        {1000, 1000, {0.125f, 0, 0.75f, 1}},
        {900, 2100, {0, 0.1190476f, 1, 0.7619048f}},  // 9:21: a 9:16 box, bars above and below
        {0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const Rect r = CameraRectFixedByBanner::FittedRect(c.w, c.h);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.width, c.expected.width, 1e-5f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.height, c.expected.height, 1e-5f) << c.w << "x" << c.h;
        if (c.w > 0) {
            const float aspect =
                r.width * static_cast<float>(c.w) / (r.height * static_cast<float>(c.h));
            EXPECT_GE(aspect, 9.0f / 16.0f - 1e-4f);
            EXPECT_LE(aspect, 3.0f / 4.0f + 1e-4f);
        }
    }
}

}  // namespace
