/*
 * Runs random vectors, position shakes and homing flights and compares where the moved object is
 * during and after the motion. Starting a shake or a flight returns a coroutine handle, and Step
 * then advances it frame by frame. The handle shows whether the motion still runs, while a flight
 * also reports its end through a callback. The step counts put each check inside a motion or past
 * its end, so they depend on the durations passed in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "tests/support/EngineTest.h"
#include "utility/core/CoroutineManager.h"
#include "utility/motion/PerlinShaker.h"
#include "utility/motion/TraceBehaviour.h"
#include "utility/motion/Vector2Extension.h"

namespace {

using namespace QuokilGames;
using platform::GameObject;
using platform::Vector3;

using MotionTest = testing_support::EngineTest;

TEST_F(MotionTest, RandomVectorsStayInTheirShapes) {
    for (int i = 0; i < 1000; ++i) {
        // The point lies on the circle's edge, so its length is 1 up to rounding; the square below
        // reaches from -1 to 1 on both axes.
        EXPECT_NEAR(Vector2Extension::RandomOnCircle().magnitude(), 1.0f, 1e-5f);
        const platform::Vector2 p = Vector2Extension::RandomInSqaure();
        EXPECT_LE(std::fabs(p.x), 1.0f);
        EXPECT_LE(std::fabs(p.y), 1.0f);
    }
}

TEST_F(MotionTest, ShakeStaysOffZAndEndsWhereItStarted) {
    GameObject* go = GameObject::Create("Shaken");
    go->transform()->SetPosition({0, 0, 0});
    // The zero in the z strength is what lets the loop demand a z of exactly 0.
    platform::Coroutine h = PerlinShaker::ShakePosition(go->transform(), {1, 1, 0}, 1.0f, 5.0f,
                                                        false, false, EaseStyle::Linear);
    EXPECT_EQ(PerlinShaker::Instance()->gameObject()->name(), "PerlinShaker");
    float maxOffset = 0;
    for (int i = 0; i < 30; ++i) {
        Step(1, 1.0 / 60.0);
        const Vector3 p = go->transform()->position();
        EXPECT_EQ(p.z, 0.0f);
        maxOffset = std::max(maxOffset, std::fabs(p.x) + std::fabs(p.y));
    }
    EXPECT_GT(maxOffset, 0.01f);  // it did shake
    // With the 30 frames above this makes 70 frames, about 1.17 s, which is past the 1 s duration.
    Step(40, 1.0 / 60.0);
    EXPECT_FALSE(h.IsRunning());
    // Exact equality is meant: the end must put back the start position, not merely come close to
    // it.
    EXPECT_EQ(go->transform()->position(), Vector3(0, 0, 0));
}

TEST_F(MotionTest, ShakeIgnoringTimeScaleRunsInRealTime) {
    GameObject* go = GameObject::Create("Shaken");
    // Scaled time now stands still, so only a shake that runs on real time can progress.
    platform::Time::timeScale = 0.0f;
    platform::Coroutine h = PerlinShaker::ShakePosition(go->transform(), {1, 1, 1}, 0.5f, 2.0f,
                                                        true, true, EaseStyle::QuadEaseOut);
    // 20 steps of 1/40 s add up to exactly the 0.5 s duration and the shake still counts as
    // running; the two further steps take it past the end.
    Step(20, 1.0 / 40.0);
    EXPECT_TRUE(h.IsRunning());
    EXPECT_NE(go->transform()->position(), Vector3());
    Step(2, 1.0 / 40.0);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(go->transform()->position(), Vector3());
    // A shake without time scale independence does not advance while time stands still.
    h = PerlinShaker::ShakePosition(go->transform(), {1, 1, 1}, 0.5f, 2.0f, true, false,
                                    EaseStyle::QuadEaseOut);
    // One second passes here, twice the duration, yet the shake must still be running.
    Step(40, 1.0 / 40.0);
    EXPECT_TRUE(h.IsRunning());
}

class TraceTest : public testing_support::EngineTest {
  protected:
    // Gives the flight tests the same settings at a chosen start. The explode force is drawn from
    // a range, so tests that use it as it stands check the end of a flight rather than its path.
    TraceBehaviour* MakeTracer(Vector3 at) {
        CoroutineManager::Instance();
        GameObject* go = GameObject::Create("Spark");
        go->transform()->SetPosition(at);
        auto* t = go->AddComponent<TraceBehaviour>();
        t->explodeForceRandomRange = {0.05f, 0.1f};
        t->acc = 2.0f;
        t->acc_ad = 4.0f;
        return t;
    }
};

TEST_F(TraceTest, ReachesAFixedPointAndReportsItAFrameLater) {
    TraceBehaviour* t = MakeTracer({0, 0, 0});
    t->is2D = true;
    int ends = 0;
    Vector3 reported;
    t->StartTrace(
        Vector3(3, 4, 0),
        [&](GameObject* traced, Vector3 where) {
            ++ends;
            EXPECT_EQ(traced, t->gameObject());
            reported = where;
        },
        false);
    t->gameObject()->SetActive(false);  // the flight runs on the host, not on the object
    // The wait ends on exact equality, so the flight has to land on the target itself. The limit
    // of 2000 keeps a flight that misses from looping forever.
    ASSERT_TRUE(StepUntil([&] { return t->transform()->position() == Vector3(3, 4, 0); }, 2000));
    // Arrival and callback are one frame apart: the count is still 0 in the frame of arrival and 1
    // after the next Step.
    EXPECT_EQ(ends, 0);
    Step();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(reported, Vector3(3, 4, 0));
    Step(5);
    EXPECT_EQ(ends, 1);
}

TEST_F(TraceTest, CrossingTheTargetsXFarAwayKeepsHoming) {
    // The target jumps to the other side of the object's x while it is still 3 units away:
    // the crossing alone must not end the trace.
    TraceBehaviour* t = MakeTracer({0, 3, 0});
    // An empty range takes the random part out of the start, so the crossing below happens the
    // same way on every run.
    t->explodeForceRandomRange = {0, 0};
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({0.5f, 0, 0});
    int ends = 0;
    platform::Coroutine h =
        t->StartTrace(target->transform(), [&](GameObject*, Vector3) { ++ends; });
    Step();
    // The target's x goes from 0.5 to -0.5 around an object near x = 0, so the sign of the x
    // distance flips while y is still almost 3.
    target->transform()->SetPosition({-0.5f, 0, 0});
    Step(2);
    EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(ends, 0);
    EXPECT_GT(t->transform()->position().y, 2.0f);
    ASSERT_TRUE(StepUntil([&] { return ends == 1; }, 2000));
    EXPECT_EQ(t->transform()->position(), Vector3(-0.5f, 0, 0));
}

TEST_F(TraceTest, FollowsAMovingTargetAndCopesWithItsDestruction) {
    TraceBehaviour* t = MakeTracer({0, 0, 0});
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({5, 0, 0});
    int ends = 0;
    Vector3 reported;
    t->StartTrace(target->transform(), [&](GameObject*, Vector3 where) {
        ++ends;
        reported = where;
    });
    ASSERT_TRUE(StepUntil([&] { return ends == 1; }, 2000));
    EXPECT_EQ(reported, Vector3(5, 0, 0));
    EXPECT_EQ(t->transform()->position(), Vector3(5, 0, 0));

    // Destroyed during the flight: the trace ends where the object is, with the last position.
    t->transform()->SetPosition({0, 0, 0});
    // 50 units are too far to cover in the few frames before the target is destroyed.
    target->transform()->SetPosition({0, 50, 0});
    t->StartTrace(target->transform(), [&](GameObject*, Vector3 where) {
        ++ends;
        reported = where;
    });
    Step(3);
    platform::Destroy(target);
    Step();  // the target goes at the end of this frame
    const Vector3 stoppedAt = t->transform()->position();
    Step(3);
    EXPECT_EQ(ends, 2);
    // The callback gets the target's last known position, although the object itself stopped short
    // of it.
    EXPECT_EQ(reported, Vector3(0, 50, 0));
    EXPECT_EQ(t->transform()->position(), stoppedAt);
}

}  // namespace
