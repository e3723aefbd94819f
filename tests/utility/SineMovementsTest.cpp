/*
 * Checks the waveforms of SineMovements and how they drive position, scale, opacity and a physics
 * body. Make builds a mover with fixed settings, and Run advances the engine in whole 0.02 s
 * frames, after which the tests read the result from the transform, sprite or body. WaveValue is
 * also tested directly, without an object. Settings and extra components are put in place after
 * AddComponent but before the first Run, so the mover must pick them up no earlier than that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/support/EngineTest.h"
#include "utility/motion/SineMovements.h"

namespace {

using namespace QuokilGames;
using platform::GameObject;
using Wave = SineMovements::Wave;

class SineMovementsTest : public testing_support::EngineTest {
  protected:
    SineMovements* Make(Wave wave, SineMovements::Movement movement,
                        SineMovements::Direction direction, float period, float magnitude,
                        float offset = 0.0f) {
        GameObject* go = GameObject::Create("Mover");
        auto* s = go->AddComponent<SineMovements>();
        s->wave = wave;
        s->movement = movement;
        s->direction = direction;
        s->Period = period;
        s->Magnitude = magnitude;
        // No random part, so the amplitude is exactly Magnitude and the expected values can be
        // worked out by hand.
        s->MagnitudeRandom = 0.0f;
        s->PeriodOffset = offset;
        return s;
    }
    // Runs `seconds` of game time in frames of 0.02 s, one physics step each.
    void Run(double seconds) { Step(static_cast<int>(std::lround(seconds / 0.02)), 0.02); }
};

// With period 2 and magnitude 1, 0.5 s is a quarter cycle: y goes from 5 to 6, returns to 5 at 1 s
// and reaches 4 at 1.5 s.
TEST_F(SineMovementsTest, SineTranslateUpThenBackThenDown) {
    SineMovements* s =
        Make(Wave::Sine, SineMovements::Movement::Translate, SineMovements::Direction::YAxis, 2, 1);
    s->transform()->SetPosition({3, 5, 0});
    Run(0.5);
    EXPECT_NEAR(s->transform()->position().y, 6.0f, 1e-4f);
    Run(0.5);
    EXPECT_NEAR(s->transform()->position().y, 5.0f, 1e-4f);
    Run(0.5);
    EXPECT_NEAR(s->transform()->position().y, 4.0f, 1e-4f);
    // Compared exactly, since a movement along Y must leave x untouched.
    EXPECT_EQ(s->transform()->position().x, 3.0f);
}

TEST_F(SineMovementsTest, WaveShapes) {
    struct Case {
        Wave wave;
        float p, value;
    };
    // Sawtooth and square repeat every 1, but the triangle takes 2: up to 1 at p = 1, then back to
    // 0. Square is low in the first half of its cycle and high in the second; a negative phase
    // wraps upwards, so -0.25 acts as 0.75 and gives 1.
    const Case cases[] = {
        {Wave::Sawtooth, 0.25f, 0.25f}, {Wave::Sawtooth, 1.25f, 0.25f},
        {Wave::Triangle, 0.5f, 0.5f},   {Wave::Triangle, 1.0f, 1.0f},
        {Wave::Triangle, 1.5f, 0.5f},   {Wave::Triangle, 2.0f, 0.0f},
        {Wave::Square, 0.25f, -1.0f},   {Wave::Square, 0.75f, 1.0f},
        {Wave::Square, 1.25f, -1.0f},   {Wave::Square, -0.25f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SineMovements::WaveValue(c.wave, c.p), c.value, 1e-6f)
            << int(c.wave) << " at " << c.p;
}

TEST_F(SineMovementsTest, SawtoothRisesSteadilyAndJumpsBackAtEachWrap) {
    SineMovements* s =
        Make(Wave::Sawtooth, SineMovements::Movement::Scale, SineMovements::Direction::XAxis, 1, 2);
    Run(0.5);
    EXPECT_NEAR(s->transform()->localScale().x, 2.0f, 1e-4f);  // 1 + 2 x 0.5
    // Stops at 0.98 s, just short of the wrap: 1 + 2 x 0.98 = 2.96. The next 0.04 s lead to 1.02
    // s, phase 0.02, and so 1.04.
    Run(0.48);
    EXPECT_NEAR(s->transform()->localScale().x, 2.96f, 1e-3f);
    Run(0.04);  // past the wrap
    EXPECT_NEAR(s->transform()->localScale().x, 1.04f, 1e-3f);
}

TEST_F(SineMovementsTest, HalfPeriodOffsetStartsAtTheMidpointGoingDown) {
    // The offset is in seconds, not in cycles: (0.5 + 1) / 2 gives a progress of 0.75, where the
    // sine is -1.
    SineMovements* s = Make(Wave::Sine, SineMovements::Movement::Translate,
                            SineMovements::Direction::XAxis, 2, 1, 1);
    Run(0.5);
    EXPECT_NEAR(s->transform()->position().x, -1.0f, 1e-4f);
    EXPECT_NEAR(s->Progress, 0.75f, 1e-5f);
}

TEST_F(SineMovementsTest, SquareStepsEveryHalfCycleAndTinyPeriodsAreRaised) {
    // Movement is measured from the wave's value at the start. Square begins at -1 with x at 0, so
    // the high half at 0.6 s puts x at 2, and the next low half at 1.1 s brings it back to 0.
    SineMovements* s = Make(Wave::Square, SineMovements::Movement::Translate,
                            SineMovements::Direction::XAxis, 1, 1);
    Run(0.6);
    EXPECT_NEAR(s->transform()->position().x, 2.0f, 1e-5f);
    Run(0.5);
    EXPECT_NEAR(s->transform()->position().x, 0.0f, 1e-5f);
    // A period of 0 is replaced by the smallest one allowed, 0.01, which shows in ExactPeriod once
    // a frame has run.
    SineMovements* fast =
        Make(Wave::Sine, SineMovements::Movement::Rotate, SineMovements::Direction::ZAxis, 0.0f, 1);
    Run(0.02);
    EXPECT_EQ(fast->ExactPeriod, 0.01f);
}

TEST_F(SineMovementsTest, OpacityAndBodyFollowTheXPart) {
    // A negative magnitude fades out: at 1 s of a 2 s period the sawtooth is 0.5, so alpha is 1 -
    // 0.5.
    SineMovements* fade = Make(Wave::Sawtooth, SineMovements::Movement::Opacity,
                               SineMovements::Direction::XAxis, 2, -1);
    auto* sprite = fade->gameObject()->AddComponent<platform::SpriteRenderer>();
    Run(1.0);
    EXPECT_NEAR(sprite->color.a, 0.5f, 1e-4f);

    SineMovements* push =
        Make(Wave::Sine, SineMovements::Movement::Velocity, SineMovements::Direction::XAxis, 2, 1);
    auto* body = push->gameObject()->AddComponent<platform::Rigidbody2D>();
    // A kinematic body ignores gravity and forces, so only the velocity set by the mover shifts
    // it.
    body->bodyType = platform::RigidbodyType2D::Kinematic;
    Run(0.5);
    // The velocity is chosen so that the body follows the wave to its crest at 1. Using the wave
    // itself as velocity would carry it only about 0.32 in this time. The tolerance is wide
    // because the position is summed up from physics steps.
    EXPECT_NEAR(push->transform()->position().x, 1.0f, 0.05f);
}

}  // namespace
