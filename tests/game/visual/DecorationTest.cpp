// Decorative motion: parallax layers, the slide hint and cover placement by screen shape, the
// sprite strip, the pop that removes itself, and re-parenting to the scroll root.
#include <algorithm>
#include <cmath>

#include "game/gameplay/GameController.h"
#include "game/general/AssetHolder.h"
#include "game/visual/ChildToScroll.h"
#include "game/visual/CoverView.h"
#include "game/visual/FakeParallax.h"
#include "game/visual/Rotate.h"
#include "game/visual/ScrollParallex.h"
#include "game/visual/SlideHint.h"
#include "game/visual/TitleScroll.h"
#include "game/visual/TweenOut.h"
#include "game/visual/Wawa.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/game/visual/VisualTest.h"

namespace {

using namespace platform;

// Places decorative components in a small scene, steps them and checks where they end up, against
// positions worked out by hand. Time matters in several tests: a plain Step is 1/40 of a second,
// and Time::timeScale separates game time from real time. The scroll root and the time scale are
// shared static state, so the fixture clears the first and the tests restore the second.
class DecorationTest : public visual_test::VisualTest {
  protected:
    void TearDown() override {
        // The static scroll root points at an object of the finished test, so it is cleared before
        // the base class cleans up.
        game::GameController::SetScrollRoot(nullptr);
        VisualTest::TearDown();
    }
    // Only tags the root. A test that needs GameController to know it must also call
    // SetScrollRoot.
    GameObject* MakeScrollRoot(float y) {
        auto* root = GameObject::Create("Scroll");
        root->tag = "Scroll";
        root->transform()->SetPosition({0, y, 0});
        return root;
    }
};

TEST_F(DecorationTest, ScrollParallexFollowsTheScrollRootAndWraps) {
    MakeScrollRoot(-20);
    // The heights fit the root's y times parallex plus 12: -20 * 1 + 12 = -8 and -20 * 0.5 + 12 =
    // 2. Wrapping lifts the -8 by 16 to 8. The layer's own x and z must survive.
    struct Case {
        bool wrapped;
        float parallex, expectedY;
    } cases[] = {{false, 1.0f, -8.0f}, {true, 1.0f, 8.0f}, {false, 0.5f, 2.0f}};
    for (const Case& c : cases) {
        auto* layer = Make<game::ScrollParallex>("layer");
        layer->transform()->SetPosition({1.5f, 0, 3});
        layer->isWraped = c.wrapped;
        layer->parallex = c.parallex;
        Step(1);
        EXPECT_EQ(layer->transform()->position(), Vector3(1.5f, c.expectedY, 3));
    }
}

TEST_F(DecorationTest, SlideHintSwingsJustInsideTheScreenEdge) {
    auto* hint = Make<game::SlideHint>("hint");
    EXPECT_FLOAT_EQ(hint->v, 0.5f);
    float lo = 1e9f, hi = -1e9f;
    std::vector<float> firstPeriod;
    for (int i = 0; i < 160; ++i) {  // 4 seconds: two periods
        Step(1);
        Vector3 p = hint->transform()->position();
        EXPECT_FLOAT_EQ(p.y, 4.0f);
        EXPECT_FLOAT_EQ(p.z, 6.0f);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
        // With v at 0.5 a swing lasts 2 seconds, or 80 frames, so each frame of the second half
        // must match the one 80 earlier.
        if (i < 80)
            firstPeriod.push_back(p.x);
        else
            EXPECT_NEAR(p.x, firstPeriod[size_t(i - 80)], 1e-4f);
    }
    // The swing is 0.15 to either side of 4.0, giving a full width of 0.3.
    EXPECT_NEAR((lo + hi) / 2, 4.0f, 1e-3f);
    EXPECT_NEAR(hi - lo, 0.3f, 1e-3f);

    // Left edge, and wide screens capped at 4:3.
    EXPECT_NEAR(game::SlideHint::PositionX(-0.25f, 0.15f, 0, 1.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(game::SlideHint::PositionX(0.25f, 0.15f, 0, 2.0f),
                game::SlideHint::PositionX(0.25f, 0.15f, 0, 1.3333334f), 1e-6f);
    // A third argument of 0.25 puts the hint at 4.15, the far end of the swing seen in the stepped
    // run.
    EXPECT_NEAR(game::SlideHint::PositionX(0.25f, 0.15f, 0.25f, 1.0f), 4.15f, 1e-5f);
}

TEST_F(DecorationTest, CoverMovesLeftAsTheScreenWidensUpToAFourThirdsRatio) {
    EXPECT_FLOAT_EQ(game::CoverView::PositionX(-1.0f, 1.0f), -1.0f);
    // The shift is 2.5 - 2.5 * ratio: 2.5 - 3.0 = -0.5 at 1.2, and none at 1. Beyond 1.33481 the
    // ratio stops counting, so 3.0 gives about -0.837.
    EXPECT_NEAR(game::CoverView::PositionX(0.0f, 1.2f), -0.5f, 1e-5f);
    EXPECT_NEAR(game::CoverView::PositionX(0.0f, 3.0f), 2.5f - 2.5f * 1.33481f, 1e-5f);

    // On a 3:4 screen the component sits at the capped shift.
    SetScreen(1500, 2000);
    // The test makes no CoverView itself and relies on Instance() to supply one.
    auto* cover = game::CoverView::Instance();
    cover->pos = {0.5f, -1, 2};
    Step(1);
    Vector3 p = cover->transform()->localPosition();
    // The shift is added to pos.x: 0.5 + 2.5 - 3.33333 is about -0.333.
    EXPECT_NEAR(p.x, 0.5f + 2.5f - 2.5f * 1.33333f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, -1.0f);

    auto* sr = GameObject::Create("cover")->AddComponent<SpriteRenderer>();
    cover->cover = sr;
    Sprite sprite;
    cover->SetCover(&sprite, "Song", "Someone");
    EXPECT_EQ(sr->sprite, &sprite);
    // The sprite is a local variable and the renderer outlives it, so the pointer is dropped
    // before the function ends.
    sr->sprite = nullptr;
}

TEST_F(DecorationTest, WawaPlaysItsStripCellByCell) {
    auto* go = GameObject::Create("strip");
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto shared = Mat("Sprites/Default");
    sr->SetSharedMaterial(shared);
    auto* wawa = go->AddComponent<game::Wawa>();
    wawa->frame = 4;
    // 50 frames per second: each cell of 0.1 s shows for 5 frames.
    std::vector<float> offsets;
    for (int i = 0; i < 40; ++i) {
        Step(1, 1.0 / 50.0);
        offsets.push_back(wawa->m->mainTextureOffset().x);
    }
    int changes = 0;
    for (size_t i = 1; i < offsets.size(); ++i) changes += offsets[i] != offsets[i - 1];
    // The allowance of one covers a cell change that falls on either side of the first or last
    // frame.
    EXPECT_NEAR(changes, 7, 1);  // 0.8 s: eight cells shown, seven changes
    for (float o : offsets) {
        float cell = o * 4;
        // Offsets must sit on whole cells: 0, 0.25, 0.5 or 0.75 for four cells. The limit of 3.5
        // rules out an offset of 1.0, so the strip must wrap after its last cell.
        EXPECT_NEAR(cell, std::round(cell), 1e-5f);
        EXPECT_LT(cell, 3.5f);
    }
    EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 0.75f);
    EXPECT_EQ(shared->mainTextureOffset(), Vector2(0, 0));  // its own material moves
}

TEST_F(DecorationTest, TweenOutPopsAndRemovesItselfInRealTime) {
    for (float scale : {1.0f, 0.05f}) {
        SCOPED_TRACE(scale);
        Time::timeScale = scale;
        // Runs a frame under the new time scale before the effect exists.
        Step(1);
        auto* go = GameObject::Create("TweenEffect");
        // The effect destroys its own object, so the loop watches this reference, which turns
        // false when the object is gone. The raw pointers may be used only while it holds.
        Ref<GameObject> ref = go;
        auto* pop = go->AddComponent<game::TweenOut>();
        int frames = 0;
        float widest = 0;
        // The limit ends the loop if the effect never goes. On game time at scale 0.05 the 0.6 s
        // would take 480 frames, so the wrong clock fails the count.
        while (ref && frames < 200) {
            Step(1);
            ++frames;
            if (ref) widest = std::max(widest, pop->transform()->localScale().x);
        }
        // About 0.6 s of real time (24 frames at 40 per second) whatever the time scale.
        EXPECT_NEAR(frames, 24, 2);
        EXPECT_GT(widest, 4.5f);
        Time::timeScale = 1.0f;
    }
}

TEST_F(DecorationTest, ParallaxLayersFollowTheirTargets) {
    auto* target = GameObject::Create("avatar");
    target->transform()->SetPosition({2, 5, 0});
    auto* fake = Make<game::FakeParallax>("layer");
    fake->target = target;
    fake->transform()->SetPosition({9, 1, 7});

    auto* camera = GameObject::Create("title camera");
    camera->transform()->SetPosition({0, 4.25f, -10});
    auto* layerGo = GameObject::Create("title layer");
    layerGo->transform()->SetParent(camera->transform());
    layerGo->transform()->SetPosition({1, 2, 3});
    auto* titleScroll = layerGo->AddComponent<game::TitleScroll>();
    titleScroll->parallax = 0.5f;

    // The first frame lets the title layer take its starting place before the camera moves.
    Step(1);
    EXPECT_EQ(fake->transform()->position(), Vector3(0.05f, 1, 7));
    camera->transform()->SetPosition({2, 6.25f, -12});
    Step(1);
    // The camera moved by (2, 2, -2) and the layer must move half as far, from (1, 2, 3) to (2, 3,
    // 2). As an ordinary child it would have gone the whole way to (3, 4, 1).
    EXPECT_EQ(layerGo->transform()->position(), Vector3(2, 3, 2));
}

TEST_F(DecorationTest, ChildToScrollJoinsTheScrollRootOnlyDuringARun) {
    auto* deco = Make<game::ChildToScroll>("decoration");
    deco->transform()->SetPosition({1, 2, 3});
    Step(1);
    EXPECT_EQ(deco->transform()->parent(), nullptr);
    GameObject* root = MakeScrollRoot(-4);
    game::GameController::SetScrollRoot(root->transform());
    Step(1);
    EXPECT_EQ(deco->transform()->parent(), root->transform());
    // Joining must keep the world position. Under a root at y -4, keeping the local position
    // instead would put the layer at y -2.
    EXPECT_EQ(deco->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(DecorationTest, RotateInGameOrRealTime) {
    auto* game_ = Make<game::Rotate>("game");
    game_->v = 90;
    auto* real = Make<game::Rotate>("real");
    real->v = 90;
    real->ignoreTimeScale = true;
    Time::timeScale = 0.5f;
    Step(20);  // half a real second
    // Half a real second at scale 0.5 is 0.25 s of game time: 90 * 0.25 = 22.5 degrees, against 90
    // * 0.5 = 45 for the one that ignores the scale.
    EXPECT_NEAR(game_->transform()->eulerAngles().z, 22.5f, 1e-3f);
    EXPECT_NEAR(real->transform()->eulerAngles().z, 45.0f, 1e-3f);
    Time::timeScale = 1.0f;
}

}  // namespace
