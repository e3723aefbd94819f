#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "tests/support/EngineTest.h"

using namespace platform;

namespace {

class TweenTest : public testing_support::EngineTest {
  protected:
    Transform* Make(const char* name = "Tweened") { return GameObject::Create(name)->transform(); }
};

TEST_F(TweenTest, ScaleTweenFollowsItsCurveAndEndsExactly) {
    Transform* t = Make();
    t->SetLocalScale(Vector3::zero());
    int completed = 0;
    Tween tw = DOScale(t, Vector3(2.0f, 4.0f, 1.0f), 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        ++completed;
    });
    EXPECT_TRUE(tw.IsActive());
    Step(10);  // 0.25 s of the 0.5
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(t->localScale().y, 2.0f, 1e-4f);
    Step(10);
    EXPECT_EQ(t->localScale(), Vector3(2.0f, 4.0f, 1.0f));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tw.IsActive());
    tw.Kill(true);  // a finished handle is inert
    EXPECT_EQ(completed, 1);

    // The default ease is OutQuad, and an overshooting ease passes its target on the way.
    t->SetLocalScale(Vector3::zero());
    DOScale(t, 1.0f, 1.0f);
    Step(20);
    EXPECT_NEAR(t->localScale().x, 0.75f, 1e-4f);
    DOKill(t);
    float peak = 0.0f;
    DOScale(t, 2.0f, 0.5f).SetEase(Ease::OutBack);
    for (int i = 0; i < 20; ++i) {
        Step();
        peak = std::max(peak, t->localScale().x);
    }
    EXPECT_GT(peak, 2.0f);
    EXPECT_EQ(t->localScale().x, 2.0f);
}

TEST_F(TweenTest, TimeScaleIndependentTweenRunsOnRealTime) {
    Transform* real = Make("Real");
    Transform* game = Make("Game");
    Time::timeScale = 0.001f;
    bool done = false;
    DOLocalMoveY(real, 10.0f, 0.5f).SetEase(Ease::Linear).SetUpdate(true).OnComplete([&] {
        done = true;
    });
    DOLocalMoveY(game, 10.0f, 0.5f).SetEase(Ease::Linear);
    Step(19);
    EXPECT_FALSE(done);
    EXPECT_NEAR(real->localPosition().y, 9.5f, 1e-3f);
    Step(1);  // 20 frames of 1/40 s: half a second of real time
    EXPECT_TRUE(done);
    EXPECT_EQ(real->localPosition().y, 10.0f);
    EXPECT_LT(game->localPosition().y, 0.02f);  // the scaled one has had 0.5 ms
    EXPECT_GT(game->localPosition().y, 0.0f);
}

TEST_F(TweenTest, CompleteWithoutCallbacksKillAndDelay) {
    Transform* t = Make();
    Transform* other = Make("Other");
    int calls = 0;
    DOScale(t, 3.0f, 2.0f).OnComplete([&] { ++calls; });
    DOLocalMove(t, {1.0f, 2.0f, 3.0f}, 2.0f).OnComplete([&] { ++calls; });
    Tween untouched = DOLocalMoveX(other, 5.0f, 2.0f);
    Step(3);
    EXPECT_TRUE(Tweens::IsTweening(t));
    EXPECT_EQ(DOComplete(t), 2);
    EXPECT_EQ(t->localScale(), Vector3(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(t->localPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Tweens::IsTweening(t));
    EXPECT_TRUE(untouched.IsActive());
    EXPECT_EQ(DOComplete(t), 0);

    // With callbacks, and a callback may chain a new tween on the same transform.
    DOScale(t, 1.0f, 1.0f).OnComplete([&] {
        ++calls;
        DOScale(t, 0.5f, 1.0f);
    });
    EXPECT_EQ(DOComplete(t, true), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t->localScale().x, 1.0f);
    EXPECT_TRUE(Tweens::IsTweening(t));  // the chained one

    // Kill leaves the value where it is; Kill(true) jumps to the end with the callback.
    DOKill(t);
    Tween k = DOLocalMoveY(t, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
    Step(20);
    k.Kill();
    const float y = t->localPosition().y;
    EXPECT_NEAR(y, 2.0f + (10.0f - 2.0f) * 0.5f, 1e-3f);
    Step(5);
    EXPECT_EQ(t->localPosition().y, y);
    EXPECT_EQ(calls, 1);
    DOLocalMoveY(t, -4.0f, 1.0f).OnComplete([&] { ++calls; }).Kill(true);
    EXPECT_EQ(t->localPosition().y, -4.0f);
    EXPECT_EQ(calls, 2);

    // A delayed tween reads its start value when the delay is over.
    t->SetLocalScale(Vector3::one());
    Tween d = DOScaleX(t, 3.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Step(5);
    EXPECT_FALSE(d.IsPlaying());
    t->SetLocalScale({2.0f, 7.0f, 7.0f});
    Step(15);  // 0.25 s of delay then 0.25 s of tween
    EXPECT_NEAR(t->localScale().x, 2.5f, 1e-3f);
    EXPECT_EQ(t->localScale().y, 7.0f);  // only x is tweened
    Step(10);
    EXPECT_EQ(t->localScale().x, 3.0f);
}

TEST_F(TweenTest, TweensDieWithTheirObject) {
    GameObject* go = GameObject::Create("Doomed");
    bool called = false;
    Tween tw = DOLocalMove(go->transform(), {5, 5, 5}, 0.5f).OnComplete([&] { called = true; });
    Step(2);
    Destroy(go);
    Step(40);
    EXPECT_FALSE(called);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // A float tween linked to an object dies with it too; unlinked, it just runs.
    GameObject* owner = GameObject::Create("Owner");
    float v = 0.0f, w = 0.0f;
    Tweens::To([&](float x) { v = x; }, 0.0f, 1.0f, 1.0f).SetLink(owner);
    Tweens::To([&](float x) { w = x; }, 10.0f, 20.0f, 0.5f).SetEase(Ease::Linear);
    Step(10);
    EXPECT_NEAR(w, 15.0f, 1e-3f);
    Destroy(owner);
    Step(1);
    const float frozen = v;
    Step(30);
    EXPECT_EQ(v, frozen);
    EXPECT_EQ(w, 20.0f);
}

TEST_F(TweenTest, CurveEasesAndWorldMoves) {
    Transform* root = Make("Root");
    root->SetPosition({0.0f, 3.0f, 0.0f});
    Transform* panel = Make("Panel");
    panel->SetParent(root, false);
    panel->SetLocalPosition({0.0f, -20.0f, 0.0f});
    Time::timeScale = 0.05f;  // slowed play: the panel still slides in on real time
    DOLocalMoveY(panel, 0.0f, 0.3f).SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1)).SetUpdate(true);
    Step(6);  // 0.15 s: the middle of the S curve
    EXPECT_NEAR(panel->localPosition().y, -10.0f, 1e-3f);
    Step(6);
    EXPECT_EQ(panel->localPosition().y, 0.0f);

    Time::timeScale = 1.0f;
    DOMoveX(panel, 4.0f, 0.25f);
    DOMove(root, {0.0f, 1.0f, 0.0f}, 0.25f).SetEase(Ease::InOutSine);
    Step(10);
    EXPECT_NEAR(root->position().y, 1.0f, 1e-6f);
    EXPECT_NEAR(panel->position().x, 4.0f, 1e-6f);
}

}  // namespace
