/*
 * Checks the easing curves, first as plain functions and then as coroutines that play them over
 * time. EaseUtility::Get maps a style to its equation, EasedLerp evaluates a style between two
 * values, and the equations themselves take time, start value, change and duration, in that order.
 * The EaseSequence tests run on the engine fixture because To and ProgressionTask move on with
 * frame time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/EngineTest.h"
#include "utility/core/CoroutineManager.h"
#include "utility/ease/EaseUtility.h"

using namespace QuokilGames;
using testing_support::EngineTest;

namespace {

TEST(EaseTable, ListedValues) {
    struct Case {
        EaseStyle style;
        float t;
        float expected;
    };
    // Values worked out from the formulas: quad in-out at 0.25 is 2 x 0.25 x 0.25 = 0.125, cubic
    // out at 0.5 is 1 - 0.5 x 0.5 x 0.5 = 0.875, and expo in at 1 is 1 - 0.001 = 0.999.
    const Case cases[] = {
        {EaseStyle::ExpoEaseIn, 1.0f, 0.999f},  // the classic offset: never quite reaches 1
        {EaseStyle::ExpoEaseIn, 0.0f, 0.0f},       {EaseStyle::QuadEaseInOut, 0.5f, 0.5f},
        {EaseStyle::QuadEaseInOut, 0.25f, 0.125f}, {EaseStyle::QuadEaseOut, 0.5f, 0.75f},
        {EaseStyle::QuadEaseIn, 0.5f, 0.25f},      {EaseStyle::Linear, 0.3f, 0.3f},
        {EaseStyle::CubicEaseOut, 0.5f, 0.875f},   {EaseStyle::SineEaseInOut, 0.5f, 0.5f},
        {EaseStyle::CircleEaseOut, 1.0f, 1.0f},    {EaseStyle::ExpoEaseOut, 1.0f, 1.0f},
        {EaseStyle::ExpoEaseInOut, 1.0f, 1.0f},    {EaseStyle::BounceEaseOut, 1.0f, 1.0f},
        {EaseStyle::BounceEaseIn, 0.0f, 0.0f},     {EaseStyle::BounceEaseInOut, 0.5f, 0.5f},
        {EaseStyle::BackEaseIn, 1.0f, 1.0f},       {EaseStyle::ElasticEaseIn, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseUtility::EasedLerp(0, 1, c.t, c.style), c.expected, 1e-6f)
            << "style " << static_cast<int>(c.style) << " at " << c.t;
    // Exactly zero, not just close: the classic curve 2^(10(t - 1)) - 0.001 gives about -0.00002
    // at t = 0, so the start has to be handled on its own.
    EXPECT_EQ(EaseUtility::EasedLerp(0, 1, 0, EaseStyle::ExpoEaseIn), 0.0f);
}

TEST(EaseTable, EveryStyleMapsToItsEquation) {
    // Raw numbers pin the order of the enum, in which in-out comes before out. Valid styles run
    // from 0 to 36, and a number on either side gives null.
    EXPECT_EQ(EaseUtility::Get(static_cast<EaseStyle>(5)), &EaseImplement::QuadEaseInOut);
    EXPECT_EQ(EaseUtility::Get(static_cast<EaseStyle>(6)), &EaseImplement::QuadEaseOut);
    EXPECT_EQ(EaseUtility::Get(EaseStyle::Linear), &EaseImplement::LinearEaseNone);
    EXPECT_EQ(EaseUtility::Get(EaseStyle::StrongEaseInOut), &EaseImplement::StrongEaseInOut);
    EXPECT_EQ(EaseUtility::Get(static_cast<EaseStyle>(37)), nullptr);
    EXPECT_EQ(EaseUtility::Get(static_cast<EaseStyle>(-1)), nullptr);
    // Every listed style starts at b and (except Expo in) ends at b + c over a range 2..7.
    for (int s = 0; s <= 36; ++s) {
        EaseDelegate f = EaseUtility::Get(static_cast<EaseStyle>(s));
        ASSERT_NE(f, nullptr) << s;
        EXPECT_NEAR(f(0, 2, 5, 3), 2.0f, 1e-5f) << s;
        if (s != static_cast<int>(EaseStyle::ExpoEaseIn)) {
            // Time equal to duration must give 2 + 5 = 7. Expo in would stop at 2 + 5 x 0.999 =
            // 6.995, outside the tolerance.
            EXPECT_NEAR(f(3, 2, 5, 3), 7.0f, 1e-5f) << s;
        }
    }
}

// The results must be identical, not just near, and also for times a little before the start and
// after the end.
TEST(EaseTable, StrongEqualsQuint) {
    for (float t = -0.25f; t <= 1.25f; t += 0.01f) {
        EXPECT_EQ(EaseImplement::StrongEaseIn(t, 1, 3, 1), EaseImplement::QuintEaseIn(t, 1, 3, 1));
        EXPECT_EQ(EaseImplement::StrongEaseOut(t, 1, 3, 1),
                  EaseImplement::QuintEaseOut(t, 1, 3, 1));
        EXPECT_EQ(EaseImplement::StrongEaseInOut(t, 1, 3, 1),
                  EaseImplement::QuintEaseInOut(t, 1, 3, 1));
    }
}

TEST(EaseTable, ElasticAndBackShapes) {
    // Ends exactly on b + c, with any duration.
    EXPECT_EQ(EaseImplement::ElasticEaseOut(2.5f, 3, 4, 2.5f), 7.0f);
    // Start 3 plus change 4 is 7 at the full duration of 2.5. The comparison is exact, so the end
    // may not carry rounding from the sine.
    EXPECT_EQ(EaseImplement::ElasticEaseInOut(2.5f, 3, 4, 2.5f), 7.0f);
    // Elastic out overshoots the end early on, elastic in dips below the start late.
    float maxOut = 0, minIn = 0;
    // Walks the curve in steps of 0.01 to find its extremes, which lie outside the range 0 to 1.
    for (float t = 0; t <= 1; t += 0.01f) {
        maxOut = std::max(maxOut, EaseUtility::EasedLerp(0, 1, t, EaseStyle::ElasticEaseOut));
        minIn = std::min(minIn, EaseUtility::EasedLerp(0, 1, t, EaseStyle::ElasticEaseIn));
    }
    EXPECT_GT(maxOut, 1.3f);
    EXPECT_LT(minIn, -0.3f);
    // Back in pulls below the start (about -0.1 at its lowest), back out overshoots by as much.
    float minBack = 0, maxBack = 0;
    for (float t = 0; t <= 1; t += 0.01f) {
        minBack = std::min(minBack, EaseUtility::EasedLerp(0, 1, t, EaseStyle::BackEaseIn));
        maxBack = std::max(maxBack, EaseUtility::EasedLerp(0, 1, t, EaseStyle::BackEaseOut));
    }
    EXPECT_NEAR(minBack, -0.1f, 0.005f);
    EXPECT_NEAR(maxBack, 1.1f, 0.005f);
    // The in-out overshoot grows with s x 1.525.
    EXPECT_LT(EaseImplement::BackEaseInOut(0.1f, 0, 1, 1),
              EaseImplement::BackEaseInOutFull(0.1f, 0, 1, 1, 1.0f));
    // Bounce out touches the ground at the end of each arc.
    EXPECT_NEAR(EaseImplement::BounceEaseOut(1 / 2.75f, 0, 1, 1), 1.0f, 1e-5f);
    // The arcs meet the end value at 1/2.75 and 2/2.75. Halfway between them, at 1.5/2.75, the
    // second arc is at its furthest from it, 0.75.
    EXPECT_NEAR(EaseImplement::BounceEaseOut(2 / 2.75f, 0, 1, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(EaseImplement::BounceEaseOut(1.5f / 2.75f, 0, 1, 1), 0.75f, 1e-5f);
    // Bounce in is bounce out mirrored in time and value: in(0.3) = 1 - out(0.7).
    EXPECT_NEAR(EaseImplement::BounceEaseIn(0.3f, 0, 1, 1),
                1.0f - EaseImplement::BounceEaseOut(0.7f, 0, 1, 1), 1e-6f);
}

class EaseSequence : public EngineTest {
  protected:
    // An empty component, needed because a coroutine has to be started on one.
    struct Host : platform::Component {};
};

TEST_F(EaseSequence, ToReportsStartThenEasedValuesThenExactEnd) {
    auto* host = platform::GameObject::Create("host")->AddComponent<Host>();
    std::vector<float> seen;
    int completed = 0;
    host->StartCoroutine(EaseUtility::To(
        10, 20, 0.1f, EaseStyle::QuadEaseOut, [&](float v) { seen.push_back(v); },
        [&] { ++completed; }));
    // StartCoroutine runs the routine up to its first wait, so the start value has been reported
    // before any Step().
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 10.0f);  // before any frame time has passed
    // Ten frames make 0.25 s, more than the 0.1 s needed, so the single completion also shows that
    // nothing runs on after the end.
    Step(10, 1.0 / 40.0);
    ASSERT_EQ(completed, 1);
    // 0.1 s at 40 fps: steps at 0, 0.025, 0.05, 0.075, then the end.
    ASSERT_GE(seen.size(), 5u);
    // After one frame 0.025 of 0.1 s has passed, a quarter. Quad out gives 1 - 0.75 x 0.75 =
    // 0.4375, so the value is 14.375.
    EXPECT_NEAR(seen[1], EaseUtility::EasedLerp(10, 20, 0.25f, EaseStyle::QuadEaseOut), 1e-4f);
    EXPECT_EQ(seen.back(), 20.0f);
}

// With no duration the start value is skipped: the end value and the completion call both come
// inside StartCoroutine, and the handle it returns is already finished.
TEST_F(EaseSequence, ZeroDurationEndsInFirstStep) {
    auto* host = platform::GameObject::Create("host")->AddComponent<Host>();
    std::vector<float> seen;
    int completed = 0;
    platform::Coroutine h = host->StartCoroutine(EaseUtility::To(
        3, 8, 0.0f, EaseStyle::ElasticEaseOut, [&](float v) { seen.push_back(v); },
        [&] { ++completed; }));
    EXPECT_EQ(seen, std::vector<float>{8.0f});
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(EaseSequence, ProgressionTaskRunsOnTheHost) {
    // Without a host it starts nothing.
    std::vector<float> seen;
    // Nothing has called Instance() yet, so there is no host and the returned handle is empty.
    EXPECT_FALSE(CoroutineManager::ProgressionTask(
        1, [&](float p) { seen.push_back(p); }, EaseStyle::Linear));
    EXPECT_TRUE(seen.empty());
    // Instance() provides the host, and the same kind of call works from here on.
    ASSERT_NE(CoroutineManager::Instance(), nullptr);
    CoroutineManager::ProgressionTask(
        0, [&](float p) { seen.push_back(p); }, EaseStyle::Linear);
    // A duration of 0 reports 1 once, within the call.
    EXPECT_EQ(seen, std::vector<float>{1.0f});
    seen.clear();
    platform::Coroutine h = CoroutineManager::ProgressionTask(
        0.5f, [&](float p) { seen.push_back(p); }, EaseStyle::Linear);
    StepUntil([&] { return !h.IsRunning(); }, 100, 0.125);
    // Frames of 0.125 s are quarters of the 0.5 s duration. These fractions are exact in binary,
    // so the values can be compared for equality.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
}

}  // namespace
