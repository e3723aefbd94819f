// A theme: the bloom threshold it drives, what starting it hands to the colour cycle, the
// materials and the bloom, and its decorations.
#include "game/visual/ColorChanger.h"
#include "game/visual/PostEffectManager.h"
#include "game/visual/ThemeManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/game/visual/VisualTest.h"

namespace {

using namespace platform;
using game::PostEffectManager;
using game::ThemeManager;
using visual_test::ExpectColor;

// These tests build a theme beside a camera with a bloom and a colour cycle, then follow what
// passes between them. On creation the theme looks up its bloom settings, the camera's effects and
// its own decorations; Initialize pushes its colours, alphas and bloom values out; each frame
// after that rewrites the bloom threshold. The camera therefore has to exist before MakeTheme is
// called, and the theme's fields have to be set before Initialize.
class ThemeTest : public visual_test::VisualTest {
  protected:
    void SetUp() override {
        VisualTest::SetUp();
        cam = MakeMainCamera();
        // Only a bloom is put on the camera, which leaves the blur for the theme to add.
        bloom = cam->gameObject()->AddComponent<Bloom>();
        colors = Make<game::ColorChanger>("ColorChanger");
    }
    // A theme root with its bloom settings, built the way a template is.
    ThemeManager* MakeTheme() {
        ConstructionScope scope;
        auto* go = GameObject::Create("Theme");
        // The settings are filled in before the theme is added to the same object, so it finds
        // them complete. Their values differ from one another, so a mix-up between two fields
        // would show.
        pem = go->AddComponent<PostEffectManager>();
        pem->threshold = 0.5f;
        pem->intensity = 1.3f;
        pem->blurSize = 3.0f;
        pem->iterations = 2;
        pem->blendMode = 1;
        return go->AddComponent<ThemeManager>();
    }
    Camera* cam = nullptr;
    Bloom* bloom = nullptr;
    game::ColorChanger* colors = nullptr;
    PostEffectManager* pem = nullptr;
};

TEST_F(ThemeTest, BloomThresholdRisesWithTheSpectrumAndStaysBelowOne) {
    struct Case {
        float base, spectrum1, rate, expected;
    } cases[] = {
        {0.5f, 0.5f, 1.0f, 0.9f},  {0.5f, 1.0f, 1.0f, 0.99f},  // clamped
        {0.5f, 0.0f, 1.0f, 0.6f},  {0.2f, 0.5f, 2.0f, 0.9f},
        {-0.5f, 0.0f, 1.0f, 0.0f},  // clamped from below
    };
    // The unclamped cases fit base + 0.1 + 0.6 * spectrum1 * rate, for example 0.2 + 0.1 + 0.6 *
    // 0.5 * 2 = 0.9. The second case would reach 1.2 and is held at 0.99, the last would be -0.4
    // and is held at 0.
    for (const Case& c : cases) {
        // The sum is just a label for a failure message; it differs for each of the five cases (2,
        // 2.5, 1.5, 2.7 and 0.5).
        SCOPED_TRACE(c.base + c.spectrum1 + c.rate);
        EXPECT_NEAR(ThemeManager::BloomThreshold(c.base, c.spectrum1, c.rate), c.expected, 1e-6f);
    }
}

TEST_F(ThemeTest, CreationTakesTheCameraEffects) {
    ThemeManager* theme = MakeTheme();
    EXPECT_EQ(ThemeManager::script, theme);
    EXPECT_EQ(theme->postEfeectController, pem);
    EXPECT_EQ(theme->bloom, bloom);
    EXPECT_EQ(bloom->quality, BloomQuality::Cheap);
    // The camera had no blur: one was added with a single iteration.
    Blur* blur = cam->GetComponent<Blur>();
    // A fatal check, because the lines below read through the pointer.
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(theme->blur, blur);
    EXPECT_EQ(blur->iterations, 1);
    EXPECT_EQ(blur->shaderName, "Hidden/BlurEffectConeTap");

    // Each frame the blur is kept off and the threshold follows the (silent) spectrum.
    Step(1);
    EXPECT_FALSE(blur->IsEnabled());
    // With a silent spectrum only the fixed part is left: 0.5 from the settings plus 0.1.
    EXPECT_NEAR(bloom->threshold, 0.6f, 1e-6f);
}

TEST_F(ThemeTest, InitializeHandsItsColoursAndBloomOver) {
    ThemeManager* theme = MakeTheme();
    theme->colorMinLength = 0.1f;
    theme->colorMaxLength = 0.9f;
    theme->v = 11;
    theme->backgroundColorFrom = {0.1f, 0.1f, 0.1f, 1};
    theme->backgroundColorTo = {0.5f, 0.2f, 0.7f, 1};
    theme->colorAngle = 240;
    theme->glowA = Mat("Sprites/Default");
    // Glow A starts with a colour of its own, so the check after Initialize can tell that only its
    // alpha is replaced and the red, green and blue are kept.
    theme->glowA->SetColor("_Color", {0.3f, 0.4f, 0.5f, 1});
    theme->glowDownAlpha = 0.2f;
    theme->glowB = Mat("Sprites/Default");
    theme->glowUpAlpha = 0.6f;
    theme->visualizerMaterial = Mat("Sprites/Default");
    theme->audioEffectAlpha = 0.35f;
    // The present hue is set apart from the theme's target of 240 so that the two can be told
    // apart in colour C: hue 120 gives green, (0.1, 0.9, 0.1), while 240 would give blue, (0.1,
    // 0.1, 0.9).
    colors->colorAngleNow = 120;

    theme->Initialize();
    EXPECT_FLOAT_EQ(colors->colorMinLength, 0.1f);
    EXPECT_FLOAT_EQ(colors->colorMaxLength, 0.9f);
    EXPECT_FLOAT_EQ(colors->v, 11.0f);
    ExpectColor(colors->backgroundColorTo, {0.5f, 0.2f, 0.7f, 1});
    EXPECT_FLOAT_EQ(colors->colorAngleTo, 240.0f);
    // Colour C is colour A of the hue as it stands now, with the theme's lengths.
    ExpectColor(colors->colorC, {0.1f, 0.9f, 0.1f, 1});
    ExpectColor(theme->glowA->GetColor("_Color"), {0.3f, 0.4f, 0.5f, 0.2f});
    EXPECT_FLOAT_EQ(theme->glowB->color().a, 0.6f);
    EXPECT_FLOAT_EQ(theme->visualizerMaterial->color().a, 0.35f);
    EXPECT_EQ(pem->bloom, bloom);
    EXPECT_FLOAT_EQ(bloom->intensity, 1.3f);
    // This is the plain base value. No frame has run since Initialize; one more Step would raise
    // it to 0.6, as in the creation test.
    EXPECT_FLOAT_EQ(bloom->threshold, 0.5f);
    EXPECT_FLOAT_EQ(bloom->blurSize, 3.0f);
    EXPECT_EQ(bloom->blurIterations, 2);
    EXPECT_EQ(bloom->screenBlendMode, BloomScreenBlendMode::Add);
}

TEST_F(ThemeTest, WithoutAStartColourTheHueTargetStays) {
    ThemeManager* theme = MakeTheme();
    // The switch covers both the hue target and colour C: the 240 set next must be ignored and the
    // values already in the cycle must survive Initialize.
    theme->isHasStartColor = false;
    theme->colorAngle = 240;
    colors->colorAngleTo = 33;
    colors->colorC = {0.1f, 0.2f, 0.3f, 1};
    theme->Initialize();
    EXPECT_FLOAT_EQ(colors->colorAngleTo, 33.0f);
    ExpectColor(colors->colorC, {0.1f, 0.2f, 0.3f, 1});
}

TEST_F(ThemeTest, DecorationsSwitchOnAndOff) {
    ParticleSystem *p1 = nullptr, *p2 = nullptr;
    SpriteRenderer* sprite = nullptr;
    TrailRenderer* trail = nullptr;
    ThemeManager* theme = nullptr;
    {
        ConstructionScope scope;
        auto* root = GameObject::Create("Theme");
        auto child = [&](const char* name) {
            auto* go = GameObject::Create(name);
            go->transform()->SetParent(root->transform());
            return go;
        };
        p1 = child("sparks")->AddComponent<ParticleSystem>();
        auto* off = child("dust");
        off->SetActive(false);  // switched off in the template, still the theme's
        p2 = off->AddComponent<ParticleSystem>();
        sprite = child("glow")->AddComponent<SpriteRenderer>();
        trail = child("trail")->AddComponent<TrailRenderer>();
        // The theme comes last, when its children are already attached, because it gathers them as
        // it is created.
        theme = root->AddComponent<ThemeManager>();
    }
    // Two, not one: the search also reaches children whose object is inactive.
    ASSERT_EQ(theme->_particles.size(), 2u);
    EXPECT_EQ(theme->_sprite, sprite);
    EXPECT_EQ(theme->_trail, trail);

    theme->ActiveParticles(false);
    // The switch works on the emission and not on the object or the component, so it also reaches
    // the system on the inactive child.
    EXPECT_FALSE(p1->emission.enabled);
    EXPECT_FALSE(p2->emission.enabled);
    theme->ActiveParticles(true);
    EXPECT_TRUE(p1->emission.enabled && p2->emission.enabled);
    theme->ActiveSprite(false);
    EXPECT_FALSE(sprite->IsEnabled());
    theme->ActiveSprite(true);
    EXPECT_TRUE(sprite->IsEnabled());

    // A theme without decorations ignores the switches.
    ThemeManager* bare = MakeTheme();
    bare->ActiveSprite(true);
    bare->ActiveTrail(true);
    bare->ActiveParticles(true);
    EXPECT_EQ(bare->_sprite, nullptr);
}

}  // namespace
