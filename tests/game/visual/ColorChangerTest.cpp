// The hue cycle: the colour of an angle, the shorter turn, the shared material lists and the
// followers that ease toward its colours.
#include <cmath>

#include "game/visual/ColorChanger.h"
#include "game/visual/CoverBackgroundAmbientColor.h"
#include "game/visual/SpriteAmbientColor.h"
#include "game/visual/TextAmbientColor.h"
#include "game/visual/ThemeManager.h"
#include "platform/core/Time.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "tests/game/visual/VisualTest.h"

namespace {

using namespace platform;
using game::ColorChanger;
using visual_test::ExpectColor;

// Drives a ColorChanger frame by frame with Step and reads the colours it leaves in its own
// fields, in shared materials and in the components that follow it. Except where the object must
// start switched off, tests build the changer with MakeChanger, set angles or lists, then step or
// call a method directly. Setting colorAngleNow equal to colorAngleTo removes the hue's easing, so
// material and follower tests can expect a settled hue from the first frame. The expected numbers
// rest on a high channel of 0.8 and a low one of 0.2.
class ColorChangerTest : public visual_test::VisualTest {
  protected:
    ColorChanger* MakeChanger() {
        auto* go = GameObject::Create("ColorChanger");
        return go->AddComponent<ColorChanger>();
    }
};

TEST_F(ColorChangerTest, ColourOfAHueAngle) {
    ColorChanger* cc = MakeChanger();
    // Red is centred on 0, green on 120 and blue on 240 degrees. At 90 red is 90 degrees from its
    // centre, halfway down the ramp from 0.8 to 0.2, hence 0.5, while green is 30 degrees from its
    // own and still high.
    struct Case {
        float angle;
        Color expected;
    } cases[] = {
        {0, {0.8f, 0.2f, 0.2f, 1}},
        {120, {0.2f, 0.8f, 0.2f, 1}},
        {240, {0.2f, 0.2f, 0.8f, 1}},
        {90, {0.5f, 0.8f, 0.2f, 1}},
        // Exactly 60 degrees from green's centre: red is on its ramp's first point (high),
        // green just off its ramp (low).
        {60, {0.8f, 0.2f, 0.2f, 1}},
        // Negative angles are the same hue as their positive turn.
        {-120, {0.2f, 0.2f, 0.8f, 1}},
        {-30, {0.8f, 0.2f, 0.5f, 1}},
        {720, {0.8f, 0.2f, 0.2f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ExpectColor(cc->GetColor(0.8f, c.angle), c.expected);
    }
    // One degree further from green's centre than 60 puts green on its ramp, nearly high.
    Color c59 = cc->GetColor(0.8f, 59);
    // The ramp loses 0.6 over 60 degrees, or 0.01 a degree, so green should be about 0.79. The
    // second check proves it has left the plateau.
    EXPECT_NEAR(c59.g, 0.8f, 0.015f);
    EXPECT_LT(c59.g, 0.8f);
    EXPECT_FLOAT_EQ(c59.r, 0.8f);
}

TEST_F(ColorChangerTest, HueTakesTheShorterTurn) {
    ColorChanger* cc = MakeChanger();
    cc->colorAngleNow = 0;
    // Going forward would take 190 degrees and going back takes 170, so the angle must settle at
    // -170 and not at 190.
    cc->colorAngleTo = 190;
    Step(1, 1.0 / 60.0);
    // 90 % of a 170 degree turn backward in one frame at 60 frames per second.
    EXPECT_NEAR(cc->colorAngleNow, -153.0f, 1e-3f);
    // Each frame leaves a tenth of the remaining gap, so the last 17 degrees shrink far below the
    // tolerance.
    Step(60, 1.0 / 60.0);
    EXPECT_NEAR(cc->colorAngleNow, -170.0f, 1e-3f);
    // -170 and 190 are the same hue, so the colours can be compared by the positive angle. B lies
    // 120 degrees behind A: 190 - 120 = 70.
    ExpectColor(cc->colorA, cc->GetColor(0.8f, 190));
    ExpectColor(cc->colorB, cc->GetColor(0.8f, 70));
}

TEST_F(ColorChangerTest, NegativeAnglesStayNegative) {
    ColorChanger* cc = MakeChanger();
    cc->colorAngleNow = -30;
    cc->colorAngleTo = -390;  // one full turn further: the remainder brings it to -30
    Step(1);
    // The target itself is rewritten to its remainder, keeping its sign: -390 becomes -30, not
    // 330. Start and target are then equal and the hue does not move.
    EXPECT_FLOAT_EQ(cc->colorAngleTo, -30.0f);
    EXPECT_FLOAT_EQ(cc->colorAngleNow, -30.0f);
    ExpectColor(cc->colorA, {0.8f, 0.2f, 0.5f, 1});
}

TEST_F(ColorChangerTest, ColourCIsAThirdOfTheCircleAhead) {
    ColorChanger* cc = MakeChanger();
    cc->colorAngleNow = 30;
    // The argument is the fraction of the 120 degree lead: 1 gives 30 + 120 = 150, and 0 gives the
    // present hue of 30.
    cc->SetColorC(1);
    ExpectColor(cc->colorC, cc->GetColor(0.8f, 150));
    cc->SetColorC(0);
    ExpectColor(cc->colorC, cc->GetColor(0.8f, 30));
    cc->v = 7;
    cc->AddColorAngle();
    cc->AddColorAngle();
    // Two calls add v twice to the target. The sum of 14 also relies on colorAngleTo starting at
    // zero, since only colorAngleNow was set above.
    EXPECT_FLOAT_EQ(cc->colorAngleTo, 14.0f);
}

TEST_F(ColorChangerTest, SharedMaterialsReachEveryRendererThatUsesThem) {
    ColorChanger* cc = MakeChanger();
    auto spriteMat = Mat("Sprites/Default");
    spriteMat->SetColor("_Color", {1, 1, 1, 0.3f});
    auto particleMat = Mat("Particles/Additive");  // only _TintColor
    auto noColour = Mat("Custom/Distortion");      // none of the three colour properties
    auto bMat = Mat("Unlit/Color");
    cc->colorMaterialsA = {spriteMat, particleMat, noColour};
    cc->colorMaterialsB = {bMat};
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 5; ++i) {
        auto* sr = GameObject::Create("follower")->AddComponent<SpriteRenderer>();
        // Odd sprites share the A material and even ones the B material, so a single write to each
        // material must show on all of its sprites.
        sr->SetSharedMaterial(i % 2 ? spriteMat : bMat);
        sprites.push_back(sr);
    }
    // With both angles at 200 there is no turn left, and one frame writes the final colours.
    cc->colorAngleTo = cc->colorAngleNow = 200;
    Step(1);

    Color a = cc->colorA, b = cc->colorB;
    for (int i = 0; i < 5; ++i) {
        Color seen = sprites[size_t(i)]->sharedMaterial()->GetColor("_Color");
        if (i % 2)
            ExpectColor(seen, {a.r, a.g, a.b, 0.3f});  // alpha kept
        else
            ExpectColor(seen, {b.r, b.g, b.b, 1.0f});
    }
    Color tint = particleMat->GetColor("_TintColor");
    ExpectColor(tint, {a.r, a.g, a.b, 0.5f});  // the shader's default alpha kept
    // Updating a material without a colour property must not add one. Reading the absent property
    // gives all zeros.
    EXPECT_FALSE(noColour->HasProperty("_Color"));
    ExpectColor(noColour->GetColor("_Color"), {0, 0, 0, 0});
}

TEST_F(ColorChangerTest, ColourCEasesAndRandomColoursJitter) {
    ColorChanger* cc = MakeChanger();
    auto cMat = Mat("Unlit/Color");
    cMat->SetColor("_Color", {0, 0, 0, 0.25f});
    auto rMat = Mat("Unlit/Color");
    cc->colorMaterialC = {cMat};
    cc->randomColor = {rMat};
    cc->colorC = {1, 0.5f, 0, 1};
    Step(1, 1.0 / 60.0);
    // Rate 0.9: a tenth of the way per frame at 60 frames per second.
    ExpectColor(cMat->GetColor("_Color"), {0.1f, 0.05f, 0.0f, 0.25f});
    for (int i = 0; i < 50; ++i) {
        Step(1);
        Color r = rMat->GetColor("_Color");
        Color a = cc->colorA;
        // The jitter is random, so only its bounds are checked: each channel stays within 0.2 of
        // colorA, with a small allowance for rounding.
        EXPECT_LE(std::fabs(r.r - a.r), 0.2f + 1e-6f);
        EXPECT_LE(std::fabs(r.g - a.g), 0.2f + 1e-6f);
        EXPECT_LE(std::fabs(r.b - a.b), 0.2f + 1e-6f);
        // Alpha runs from 1.4 to 1.6, so it must reach the material without being clamped to 1.
        EXPECT_GE(r.a, 1.4f - 1e-6f);
        EXPECT_LE(r.a, 1.6f + 1e-6f);
    }
}

TEST_F(ColorChangerTest, BackgroundAndInversionFollowTheTheme) {
    Camera* cam = MakeMainCamera();
    Bloom* bloom = cam->gameObject()->AddComponent<Bloom>();
    ColorChanger* cc = MakeChanger();
    auto inv = Mat("Particles/Additive");
    cc->colorAInvert = {inv};
    cc->backgroundColorFrom = {0.1f, 0.0f, 0.2f, 1};
    cc->backgroundColorTo = {1, 0.5f, 0, 1};

    // No theme: ratio 0.1 and the inversion materials left alone.
    Step(1);
    // The background is From plus the ratio times To, not a blend between them: red is 0.1 + 0.1 *
    // 1 = 0.2 and alpha is 1 + 0.1 * 1 = 1.1.
    ExpectColor(cam->backgroundColor, {0.2f, 0.05f, 0.2f, 1.1f});
    ExpectColor(inv->GetColor("_TintColor"), {0.5f, 0.5f, 0.5f, 0.5f});

    // The theme is added only now, so the same changer must pick it up on its next frame. At ratio
    // 0.5 red becomes 0.1 + 0.5 = 0.6.
    auto* theme = GameObject::Create("Theme")->AddComponent<game::ThemeManager>();
    theme->backgroundColorRatio = 0.5f;
    bloom->intensity = 1.0f;
    bloom->threshold = 0.5f;
    Step(1);
    Color bg = cam->backgroundColor;
    ExpectColor(bg, {0.6f, 0.25f, 0.2f, 1.5f});
    Color a = cc->colorA;
    Vector3 rgb{a.r, a.g, a.b};
    // Dividing the length by the square root of 3 makes white count as 1. For a colorA of 0.8,
    // 0.2, 0.2 that is about 0.49, and the bloom factor is 0.4 / 0.665, about 0.60, so alpha comes
    // to roughly 0.40.
    float expectedAlpha =
        0.15f + 0.85f * (rgb.magnitude() / std::sqrt(3.0f)) * (0.4f / (1.0f - 0.67f * 0.5f));
    ExpectColor(inv->GetColor("_TintColor"), {bg.r, bg.g, bg.b, expectedAlpha});
}

TEST_F(ColorChangerTest, SetInstantJumpsAndWritesEveryList) {
    ColorChanger* cc = MakeChanger();
    auto a = Mat("Sprites/Default"), b = Mat("Sprites/Default"), c = Mat("Sprites/Default");
    auto r = Mat("Sprites/Default"), inv = Mat("Particles/Additive");
    c->SetColor("_Color", {1, 1, 1, 0.4f});
    cc->colorMaterialsA = {a};
    cc->colorMaterialsB = {b};
    cc->colorMaterialC = {c};
    cc->randomColor = {r};
    cc->colorAInvert = {inv};
    cc->colorC = {0.3f, 0.6f, 0.9f, 1};
    cc->colorAngleTo = 480;
    // No frame is stepped here, so every value below comes from this call alone. The target of 480
    // is first brought down to 120, then taken as the present angle.
    cc->SetInstant();
    EXPECT_FLOAT_EQ(cc->colorAngleNow, 120.0f);
    EXPECT_FLOAT_EQ(cc->colorAngleTo, 120.0f);
    ExpectColor(a->GetColor("_Color"), {0.2f, 0.8f, 0.2f, 1});
    ExpectColor(b->GetColor("_Color"), {0.8f, 0.2f, 0.2f, 1});
    ExpectColor(c->GetColor("_Color"), {0.3f, 0.6f, 0.9f, 0.4f});
    // The random list gets plain white instead of a jittered colour, and the inversion tint below
    // becomes opaque black.
    ExpectColor(r->GetColor("_Color"), {1, 1, 1, 1});
    ExpectColor(inv->GetColor("_TintColor"), {0, 0, 0, 1});
}

TEST_F(ColorChangerTest, InstanceIsFoundEvenWhileSwitchedOff) {
    auto* go = GameObject::Create("ColorChanger");
    // The object is switched off before the component is added, so the lookup cannot depend on the
    // component having run.
    go->SetActive(false);
    ColorChanger* cc = go->AddComponent<ColorChanger>();
    EXPECT_EQ(ColorChanger::instance(), cc);
    Engine::Instance().Destroy(go);
    // The step lets the destruction take effect. Afterwards instance() must give null and not the
    // old pointer.
    Step(1);
    EXPECT_EQ(ColorChanger::instance(), nullptr);
}

TEST_F(ColorChangerTest, FollowersEaseTowardTheirColourKeepingAlpha) {
    ColorChanger* cc = MakeChanger();
    cc->colorAngleTo = cc->colorAngleNow = 0;  // A red, B blue
    cc->colorC = {0, 1, 0, 1};

    auto* spriteGo = GameObject::Create("sprite");
    auto* sr = spriteGo->AddComponent<SpriteRenderer>();
    sr->color = {0, 0, 0, 0.5f};
    auto* follower = spriteGo->AddComponent<game::SpriteAmbientColor>();
    follower->colorSource = game::SpriteAmbientColor::ColorSource::colorC;
    // The follower's target is colour times multColor plus addColor: 0 * 0.5 + 0.1 = 0.1 for red
    // and blue, 1 * 0.5 + 0.1 = 0.6 for green.
    follower->addColor = 0.1f;
    follower->multColor = 0.5f;

    auto* textGo = GameObject::Create("text");
    auto* tm = textGo->AddComponent<TextMesh>();
    tm->color = {1, 1, 1, 0.7f};
    textGo->AddComponent<game::TextAmbientColor>();

    auto shared = Mat("Custom/CoverGradient");
    auto* coverGo = GameObject::Create("cover");
    auto* coverSr = coverGo->AddComponent<SpriteRenderer>();
    coverSr->SetSharedMaterial(shared);
    coverGo->AddComponent<game::CoverBackgroundAmbientColor>();

    Step(1, 1.0 / 60.0);
    // One frame at 60 per second covers a tenth of the way.
    ExpectColor(sr->color, {0.01f, 0.06f, 0.01f, 0.5f});
    Step(100);
    ExpectColor(sr->color, {0.1f, 0.6f, 0.1f, 0.5f});
    // The text heads for colorA with 0.2 added to each channel: 0.8, 0.2, 0.2 becomes 1.0, 0.4,
    // 0.4.
    ExpectColor(tm->color, {1.0f, 0.4f, 0.4f, 0.7f});
    Material* own = coverSr->sharedMaterial();
    EXPECT_NE(own, shared.get());  // the cover writes its own copy only
    // The first gradient colour is a fifth of colorB and the second a fifth of colorA: 0.8 becomes
    // 0.16 and 0.2 becomes 0.04. Alpha is compared with the untouched shared material.
    ExpectColor(own->GetColor("_gColor1"), {0.04f, 0.04f, 0.16f, shared->GetColor("_gColor1").a});
    ExpectColor(own->GetColor("_gColor2"), {0.16f, 0.04f, 0.04f, shared->GetColor("_gColor2").a});
}

}  // namespace
