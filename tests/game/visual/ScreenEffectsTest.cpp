// Shake, distortion wave, flash and inversion, driven frame by frame.
#include <cmath>

#include "game/visual/CameraShake.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/DistortionWave.h"
#include "game/visual/Flash.h"
#include "game/visual/InvertController.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/game/visual/VisualTest.h"

namespace {

using namespace platform;
using game::CameraShake;
using visual_test::ExpectColor;

// These tests run the screen effects one frame at a time and check the numbers they leave behind:
// camera position, ring scale, material vectors and sprite alpha. Each test builds its component
// on a bare object, starts it, then calls Step, which runs the engine for the given number of
// frames of 1/40 s unless another length is passed. Between steps the test works out by itself
// what the effect should have reached. Time::timeScale is global to the engine, so the tests that
// change it put it back to 1 themselves.
class ScreenEffectsTest : public visual_test::VisualTest {};

TEST_F(ScreenEffectsTest, ShakeFadesWithinItsLengthAndGivesTheCameraBack) {
    Camera* cam = MakeMainCamera();
    auto* shake = cam->gameObject()->AddComponent<CameraShake>();
    EXPECT_EQ(CameraShake::script, shake);
    Transform* t = cam->transform();

    shake->Shake(0.3f, 0.5f);
    // The 0.3 asked for is held as 0.45, half as much again, and the bounds in the loop use that
    // held value.
    EXPECT_FLOAT_EQ(shake->magnitude, 0.45f);
    EXPECT_FLOAT_EQ(shake->duration, 0.5f);

    // Other code moves the camera every frame; the shake only adds to where it is put.
    Vector3 base = t->position();
    int frames = 0;
    float biggest = 0;
    while (shake->progress > 0 && frames < 100) {
        base += Vector3(0.01f, 0.02f, 0);
        // The position read here still contains the offset of the last shake frame, while base
        // leaves it out. The two stay together only if the shake takes its old offset away before
        // adding a new one; otherwise the offsets would pile up and break the bounds below.
        t->SetPosition(t->position() + Vector3(0.01f, 0.02f, 0));
        Step(1);
        ++frames;
        // The last step can take progress below zero, and squaring a negative number would give
        // the offset room again. Clamping first makes the allowed offset nil on that frame.
        float a = std::max(shake->progress, 0.0f);
        a *= a;
        Vector3 off = t->position() - base;
        EXPECT_LE(std::fabs(off.x), 0.45f * a + 1e-5f);
        EXPECT_LE(std::fabs(off.y), 0.45f * a + 1e-5f);
        EXPECT_FLOAT_EQ(off.z, 0.0f);
        biggest = std::max(biggest, std::max(std::fabs(off.x), std::fabs(off.y)));
    }
    // 0.75 seconds at 40 frames per second.
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_GT(biggest, 0.02f);  // it did shake
    // Nothing moves the camera in this extra frame, so it must stand where base was left, with no
    // offset remembered.
    Step(1);
    EXPECT_NEAR(t->position().x, base.x, 1e-5f);
    EXPECT_NEAR(t->position().y, base.y, 1e-5f);
    EXPECT_EQ(shake->last, Vector3::zero());
}

TEST_F(ScreenEffectsTest, ShakeOfNoLengthIsOverAtOnceAndADisabledShakeHoldsStill) {
    Camera* cam = MakeMainCamera();
    auto* shake = cam->gameObject()->AddComponent<CameraShake>();
    shake->Shake(1.0f, 0.0f);
    // A length of zero is raised to 0.001 and delta is its reciprocal, 1 / 0.001 = 1000, so there
    // is no division by zero and a single frame is enough to finish.
    EXPECT_FLOAT_EQ(shake->duration, 0.001f);
    EXPECT_FLOAT_EQ(shake->delta, 1000.0f);
    Step(1);
    EXPECT_LE(shake->progress, 0.0f);
    Step(1);
    // ExpectColor serves here as a comparison of four numbers with a tolerance: x and y travel as
    // red and green, and (0, 4) is where MakeMainCamera put the camera.
    ExpectColor({cam->transform()->position().x, cam->transform()->position().y, 0, 0},
                {0, 4, 0, 0});

    shake->Shake(0.5f, 2.0f);
    Step(3);
    Vector3 held = cam->transform()->position();
    float progress = shake->progress;
    // Switching the component off does not give the camera back: the offset of that moment stays
    // in the position and progress stops with it.
    shake->SetEnabled(false);
    Step(5);
    EXPECT_EQ(cam->transform()->position(), held);
    EXPECT_EQ(shake->progress, progress);
}

class DistortionWaveTest : public ScreenEffectsTest {
  protected:
    // The renderer is off before the wave is added, so a visible ring later can only come from
    // PlayAtPos. The scope closes after the return value is worked out, and the caller gets a wave
    // whose construction is over.
    game::DistortionWave* MakeWave() {
        ConstructionScope scope;
        auto* go = GameObject::Create("DistortionWave");
        go->AddComponent<MeshFilter>();
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetSharedMaterial(shared);
        mr->SetEnabled(false);
        return go->AddComponent<game::DistortionWave>();
    }
    // Created with the fixture, once per test and before SetUp runs, so it cannot rely on anything
    // SetUp prepares.
    std::shared_ptr<Material> shared = Mat("Custom/Distortion");
};

TEST_F(DistortionWaveTest, WaveGrowsFadesAndTakesLongerInSlowMotion) {
    struct Case {
        float timeScale;
        double realSeconds;
    } cases[] = {{1.0f, 1.5}, {0.5f, 6.0}};
    // Half speed takes four times as long, not twice: 1.5 s is 60 frames at full speed and 6 s is
    // 240 frames at 0.5, so the time scale counts squared (1.5 / 0.25 = 6).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        game::DistortionWave* wave = MakeWave();
        auto* mr = wave->GetComponent<MeshRenderer>();
        EXPECT_NE(wave->distortion.get(), shared.get());  // its own material
        Time::timeScale = c.timeScale;
        Step(1);  // a frame at this scale, as when gameplay code starts the wave
        wave->PlayAtPos({1, 2, -9});
        EXPECT_EQ(wave->transform()->position(), Vector3(1, 2, -9));
        EXPECT_TRUE(mr->IsEnabled());
        // The start advances it by one frame's worth; it switches off on the frame after the
        // one that completes it.
        int frames = 0;
        float lastScale = 0;
        while (mr->IsEnabled() && frames < 1000) {
            // Read before the step, so that lastScale ends up as the last size the ring had while
            // it was still visible.
            float s = wave->transform()->localScale().x;
            // Grows all the way (the last step may overshoot the end of the curve a little).
            EXPECT_GE(s, lastScale - 0.01f);
            lastScale = s;
            Step(1);
            ++frames;
        }
        EXPECT_NEAR(frames / 40.0, c.realSeconds, 2.0 / 40.0);
        EXPECT_NEAR(lastScale, 7.5f, 0.01f);
        Vector4 strength = wave->distortion->GetVector("_IntensityAndScrolling");
        EXPECT_NEAR(strength.y, 0.0f, 1e-3f);
        // The fade is written to the wave's own copy. Were it written to the shared material, this
        // vector would no longer be zero and other users of it would change too.
        EXPECT_EQ(shared->GetVector("_IntensityAndScrolling"), Vector4(0, 0, 0, 0));
        Time::timeScale = 1.0f;
    }
}

TEST_F(DistortionWaveTest, StrengthFadesAsTheRingGrows) {
    game::DistortionWave* wave = MakeWave();
    Step(1);
    wave->PlayAtPos({0, 4, -9});
    Step(10);  // 10 further frames at 1/40 s: progress 11 / 60
    // The start counts as one frame and Step adds ten, at 1/60 each. That gives a = sin(0.288) =
    // 0.284, a scale of 2.13 and a strength of 0.3 * 0.716 = 0.215.
    float p = 11.0f / 60.0f;
    float a = std::sin(p * Mathf::PI * 0.5f);
    EXPECT_NEAR(wave->progress, p, 1e-4f);
    EXPECT_NEAR(wave->transform()->localScale().x, a * 7.5f, 1e-3f);
    Vector4 v = wave->distortion->GetVector("_IntensityAndScrolling");
    EXPECT_NEAR(v.y, 0.3f * (1 - a), 1e-4f);
    EXPECT_FLOAT_EQ(v.x, 0.0f);
}

TEST_F(ScreenEffectsTest, FlashBlinksInRealTimeInColourA) {
    auto* colors = Make<game::ColorChanger>("ColorChanger");
    // With the target equal to the present hue the cycle stands still, so colour A does not drift
    // during the two seconds watched.
    colors->colorAngleTo = colors->colorAngleNow = 120;
    for (float scale : {1.0f, 0.5f, 0.05f}) {
        SCOPED_TRACE(scale);
        auto* go = GameObject::Create("flash");
        auto* sr = go->AddComponent<SpriteRenderer>();
        go->AddComponent<game::Flash>();
        Time::timeScale = scale;
        // 120 frames per real second: a sixth of a second is 20 frames.
        std::vector<int> runs;
        // No alpha equals -1, so the first frame opens a run and runs.back() has an element to
        // count in.
        float last = -1;
        for (int i = 0; i < 240; ++i) {
            Step(1, 1.0 / 120.0);
            if (sr->color.a != last) runs.push_back(0);
            last = sr->color.a;
            ++runs.back();
            EXPECT_TRUE(sr->color.a == 0.5f || sr->color.a == 1.0f);
        }
        ExpectColor({sr->color.r, sr->color.g, sr->color.b, 1}, colors->colorA);
        ASSERT_GE(runs.size(), 10u);
        // The first and last runs may be cut short by the start and end of the watch, so only the
        // whole ones between them are measured; 240 frames hold about twelve.
        for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 20, 1);
        Engine::Instance().Destroy(go);
        Time::timeScale = 1.0f;
    }
}

TEST_F(ScreenEffectsTest, InversionStrengthIsTheFifthPowerOfTheRate) {
    auto* inv = Make<game::InvertController>("Main Camera");
    inv->InvertMaterial = Mat("Hidden/Invert");
    struct Case {
        float rate, expected;
    } cases[] = {{0, 0}, {1, 1}, {0.5f, 0.03125f}, {1.2f, 2.48832f}};
    // 0.5 to the fifth is 1/32 = 0.03125. A rate of 1.2 gives 2.48832, which shows that the result
    // is not held at 1; alpha gets the same value as the colour channels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        inv->InvertRate = c.rate;
        Step(1);
        ExpectColor(inv->InvertMaterial->GetColor("_Color"),
                    {c.expected, c.expected, c.expected, c.expected}, 1e-5f);
    }
}

}  // namespace
