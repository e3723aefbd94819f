// Reduced motion and reduced flashing, frame by frame: the picture calms down, the camera the
// game reasons with does not.
#include <cmath>

#include "game/visual/CameraShake.h"
#include "game/visual/Comfort.h"
#include "game/visual/Flash.h"
#include "game/visual/InvertController.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/game/visual/VisualTest.h"

namespace {

using namespace platform;
using game::CameraShake;
using game::Comfort;

// Runs the shake, the screen inversion and the badge flash with the comfort settings on and off,
// and compares what is drawn with what the components hold. The settings are changed while the
// components are alive, so a change must take effect on the next stepped frame. A plain Step runs
// at 40 frames per second, which is why limits given per second are divided by 40.
class ComfortTest : public visual_test::VisualTest {};

// The drawn view's offset from the camera's own place: what the player sees shake.
Vector3 DrawnShake(const Camera& cam, Vector3 base) {
    // The draw offset takes back part of the camera's movement: with a jolt of 0.2 and a quarter
    // shown, the offset is -0.15 and the result 0.05.
    return cam.transform()->position() + cam.drawOffset - base;
}

TEST_F(ComfortTest, ReducedMotionDrawsAQuarterOfTheShakeAndMovesTheCameraAsBefore) {
    for (bool reduced : {false, true}) {
        Comfort::SetReducedMotion(reduced);
        Camera* cam = MakeMainCamera();
        auto* shake = cam->gameObject()->AddComponent<CameraShake>();
        const Vector3 base = cam->transform()->position();
        // The fixed seed gives both passes the same random jolts, so they differ only in the
        // setting.
        Random::InitState(5);
        shake->Shake(0.4f, 0.75f);
        float biggest = 0;
        for (int i = 0; i < 20; ++i) {
            Step(1);
            const Vector3 moved = cam->transform()->position() - base;
            // The camera itself (what play reads) takes the whole jolt...
            EXPECT_NEAR(moved.x, shake->last.x, 1e-5f);
            // ...and the picture a quarter of it with the setting on.
            const Vector3 seen = DrawnShake(*cam, base);
            const float f = reduced ? 0.25f : 1.0f;
            EXPECT_NEAR(seen.x, f * shake->last.x, 1e-5f);
            EXPECT_NEAR(seen.y, f * shake->last.y, 1e-5f);
            biggest = std::max(biggest, std::fabs(shake->last.x));
        }
        // Guards against an empty pass: if the shake never moved, all the comparisons above would
        // hold with zeros.
        EXPECT_GT(biggest, 0.05f);
        while (shake->progress > 0) Step(1);
        // One more frame after the shake runs out lets the draw offset return to exactly zero.
        Step(1);
        EXPECT_EQ(cam->drawOffset, Vector3::zero());
        // The camera goes before the second pass makes its own main camera, and the step completes
        // the removal.
        Destroy(cam->gameObject());
        Step(1);
    }
}

TEST_F(ComfortTest, ReducedFlashingKeepsTheInversionFaintAndSlow) {
    Camera* cam = MakeMainCamera();
    auto* inv = cam->gameObject()->AddComponent<game::InvertController>();
    inv->InvertMaterial = Material::Create("Hidden/Invert");
    const int colorId = Shader::PropertyToID("_Color");

    // Off: the combo's full inversion shows at once.
    inv->InvertRate = 1.0f;
    Step(1);
    EXPECT_FLOAT_EQ(inv->InvertMaterial->GetColor(colorId).r, 1.0f);
    // Brings the material back to no inversion, so the limited rise below starts from the zero
    // held in previous.
    inv->InvertRate = 0.0f;
    Step(1);

    Comfort::SetReducedFlashing(true);
    inv->InvertRate = 1.0f;
    float previous = 0.0f, highest = 0.0f;
    // Eighty frames are two seconds, enough for the slow rise to reach its cap.
    for (int i = 0; i < 80; ++i) {
        Step(1);
        const float x = inv->InvertMaterial->GetColor(colorId).r;
        EXPECT_LE(x - previous, Comfort::kInvertChangePerSecond / 40.0f + 1e-6f);
        previous = x;
        highest = std::max(highest, x);
    }
    // The rise must land exactly on the cap: neither short of it nor above it, although the rate
    // asks for 1.
    EXPECT_FLOAT_EQ(highest, Comfort::kInvertMax);
    // Let go: it fades as slowly as it came.
    inv->InvertRate = 0.0f;
    Step(1);
    EXPECT_NEAR(inv->InvertMaterial->GetColor(colorId).r,
                Comfort::kInvertMax - Comfort::kInvertChangePerSecond / 40.0f, 1e-6f);
}

TEST_F(ComfortTest, ReducedFlashingStopsTheBadgeFlashBlinking) {
    GameObject* go = Engine::Instance().CreateObject("Flash");
    auto* sr = go->AddComponent<SpriteRenderer>();
    go->AddComponent<game::Flash>();
    Comfort::SetReducedFlashing(true);
    // Forty frames cover one second, and alpha must hold the steady value on each of them, the
    // first included.
    for (int i = 0; i < 40; ++i) {
        Step(1);
        EXPECT_FLOAT_EQ(sr->color.a, Comfort::kFlashSteadyAlpha);
    }
    Comfort::SetReducedFlashing(false);
    bool blinked = false;
    for (int i = 0; i < 40; ++i) {
        Step(1);
        // Looks for half alpha on at least one frame, because the test does not fix where in its
        // cycle the blink resumes.
        blinked = blinked || sr->color.a == 0.5f;
    }
    EXPECT_TRUE(blinked);
}

// Writes the stored numbers directly, so the getters must read the store again each time. Any
// value other than 1 counts as off, and so does a missing key after DeleteAll.
TEST_F(ComfortTest, SettingsReadAsOnOnlyWhenStoredAsOne) {
    for (auto [stored, on] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
        PlayerPrefs::SetInt(Comfort::PP_ReducedFlashing, stored);
        PlayerPrefs::SetInt(Comfort::PP_ReducedMotion, stored);
        EXPECT_EQ(Comfort::ReducedFlashing(), on) << stored;
        EXPECT_EQ(Comfort::ReducedMotion(), on) << stored;
    }
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(Comfort::ReducedFlashing());
    EXPECT_FALSE(Comfort::ReducedMotion());
}

}  // namespace
