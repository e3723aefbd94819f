/*
 * Pins the numbers that easing curves and keyframe curves return, so that a changed formula shows
 * up as a changed value. The Ease tests look at the ends and the middle, at the extremes reached
 * with different overshoots and amplitudes, and at times outside 0 to 1, where the curves run on.
 * The AnimationCurve test covers key order, tangents and ends that hold their value instead. The
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

using namespace platform;

namespace {

// Every named curve at its start, middle and end, with the default overshoot/amplitude.
TEST(EaseTest, EveryCurveAtStartMiddleAndEnd) {
    struct Case {
        Ease curve;
        float mid;
    };
    // The middles of an In and Out pair add up to 1, as 0.2928932 and 0.7071068 do, since one
    // curve is the other turned half round; Elastic is the exception. The InOut curves all pass
    // through 0.5.
    const Case cases[] = {
        {Ease::Linear, 0.5f},       {Ease::InSine, 0.2928932f},     {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},    {Ease::InQuad, 0.25f},          {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},        {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},       {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},      {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},   {Ease::InExpo, 0.03125f},       {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.1339746f},     {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},    {Ease::InBack, -0.0876975f},    {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.0528837f}, {Ease::OutElastic, 0.9783663f},
        {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},    {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    // Fails when a curve has no row. It relies on the enumerators counting up from 0 with
    // InOutBounce last.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(Ease::InOutBounce) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.curve)));
        EXPECT_NEAR(EaseEvaluate(c.curve, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseEvaluate(c.curve, 0.5f), c.mid, 2e-6f);
        EXPECT_NEAR(EaseEvaluate(c.curve, 1.0f), 1.0f, 1e-6f);
        EXPECT_EQ(ParseEase(EaseName(c.curve)), c.curve);
    }
    EXPECT_EQ(ParseEase("outBack"), std::nullopt);
}

TEST(EaseTest, BackOvershootsAndElasticEndsExactly) {
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        hi = std::max(hi, EaseEvaluate(Ease::OutBack, i / 1000.0f));
        lo = std::min(lo, EaseEvaluate(Ease::InBack, i / 1000.0f));
    }
    EXPECT_NEAR(hi, 1.0998f, 1e-3f);  // the classic 10 % overshoot of s = 1.70158
    EXPECT_NEAR(lo, -0.0998f, 1e-3f);
    // The overshoot is a parameter: 0 turns Back into a cubic, a negative one undershoots.
    EXPECT_NEAR(EaseEvaluate(Ease::OutBack, 0.3f, 0.0f), EaseEvaluate(Ease::OutCubic, 0.3f), 1e-6f);
    // With an overshoot s, InBack is t²((s + 1)t - s). For s = -0.17 at 0.5 this gives 0.25 ×
    // 0.585 = 0.146, between the cubic 0.125 and the quadratic 0.25.
    EXPECT_LT(EaseEvaluate(Ease::InBack, 0.5f, -0.17f), 0.25f);
    EXPECT_GT(EaseEvaluate(Ease::InBack, 0.5f, -0.17f), 0.125f);

    // Elastic: exactly 1 at the end for every amplitude, and a larger amplitude swings wider.
    for (float a : {0.5f, 1.0f, 1.70158f, 3.0f}) {
        EXPECT_EQ(EaseEvaluate(Ease::OutElastic, 1.0f, a), 1.0f);
        EXPECT_EQ(EaseEvaluate(Ease::InElastic, 1.0f, a), 1.0f);
        EXPECT_EQ(EaseEvaluate(Ease::InOutElastic, 1.0f, a), 1.0f);
        EXPECT_EQ(EaseEvaluate(Ease::OutElastic, 0.0f, a), 0.0f);
    }
    auto peak = [](float a) {
        float m = 0.0f;
        for (int i = 0; i <= 1000; ++i)
            m = std::max(m, EaseEvaluate(Ease::OutElastic, i / 1000.0f, a));
        return m;
    };
    EXPECT_GT(peak(1.70158f), 1.2f);
    EXPECT_GT(peak(3.0f), peak(1.70158f));
    EXPECT_GT(peak(1.70158f), peak(1.0f));
    EXPECT_NEAR(peak(0.5f), peak(1.0f), 1e-6f);  // amplitudes below 1 act as 1
    // A different period changes the wave but not the ends.
    EXPECT_NE(EaseEvaluate(Ease::OutElastic, 0.2f, 1.7f, 0.6f),
              EaseEvaluate(Ease::OutElastic, 0.2f));
}

TEST(EaseTest, CurvesAreNotClamped) {
    EXPECT_FLOAT_EQ(EaseEvaluate(Ease::Linear, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(EaseEvaluate(Ease::InQuad, -1.0f), 1.0f);
    // The curve is t(2 - t), so 1.2 × 0.8 = 0.96.
    EXPECT_FLOAT_EQ(EaseEvaluate(Ease::OutQuad, 1.2f), 0.96f);  // past the top it turns back
    EXPECT_GT(EaseEvaluate(Ease::OutBack, 1.05f), 0.99f);
    for (int c = 0; c <= static_cast<int>(Ease::InOutBounce); ++c)
        for (float t : {-0.25f, 1.03f, 1.5f}) {
            SCOPED_TRACE(std::string(EaseName(static_cast<Ease>(c))) + " at " + std::to_string(t));
            EXPECT_TRUE(
                std::isfinite(EaseEvaluate(static_cast<Ease>(c), t)));  // circular curves too
        }
    // The circle formula 1 - sqrt(1 - t²) would take the root of -0.44 here; the expected 1 is its
    // value with the root held at 0.
    EXPECT_EQ(EaseEvaluate(Ease::InCirc, 1.2f), 1.0f);
}

TEST(AnimationCurveTest, HermiteSegmentsAndClampedEnds) {
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 1, 1).Evaluate(0.25f), 0.25f);
    // The line runs from 2 at time 0 to 0 at time 2, so half a unit of time takes off 0.5.
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 2, 2, 0).Evaluate(0.5f), 1.5f);
    const AnimationCurve s = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125.
    EXPECT_FLOAT_EQ(s.Evaluate(0.25f), 0.15625f);  // smoothstep with flat tangents
    EXPECT_FLOAT_EQ(s.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(s.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(s.Evaluate(3.0f), 1.0f);

    // A slide-in that overshoots: keys need not be given in order.
    AnimationCurve over(
        {{1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f, 4.0f}, {0.7f, 1.1f, 0.0f, 0.0f}});
    EXPECT_EQ(over.keys().front().time, 0.0f);
    EXPECT_FLOAT_EQ(over.Evaluate(0.7f), 1.1f);
    EXPECT_GT(over.Evaluate(0.8f), 1.0f);
    EXPECT_FLOAT_EQ(over.Evaluate(1.0f), 1.0f);
    // Slope at the start follows the out tangent.
    EXPECT_NEAR(over.Evaluate(0.001f) / 0.001f, 4.0f, 0.05f);

    // An infinite tangent turns the segment into a step: the left key's value holds until the
    // right key's time is reached.
    AnimationCurve step({{0.0f, 0.0f, 0.0f, INFINITY}, {1.0f, 5.0f, INFINITY, 0.0f}});
    EXPECT_EQ(step.Evaluate(0.99f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    AnimationCurve added;
    EXPECT_EQ(added.AddKey(1.0f, 2.0f), 0);
    // AddKey returns the key's index in time order, so the earlier time takes 0 and moves the
    // first key to 1. A time already present is refused with -1, and the curve keeps two keys.
    EXPECT_EQ(added.AddKey(0.0f, 1.0f), 0);
    EXPECT_EQ(added.AddKey(1.0f, 3.0f), -1);
    EXPECT_EQ(added.length(), 2);
}

}  // namespace
