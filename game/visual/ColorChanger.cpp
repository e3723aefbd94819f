#include "game/visual/ColorChanger.h"

#include <cmath>

#include "game/gameplay/GameController.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/visual/ColorMath.h"
#include "game/visual/Comfort.h"
#include "game/visual/ThemeManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/PostEffects.h"

namespace game {

using namespace platform;

namespace {

int ColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}
int TintId() {
    static const int id = Shader::PropertyToID("_Tint");
    return id;
}
int TintColorId() {
    static const int id = Shader::PropertyToID("_TintColor");
    return id;
}

Color WithAlpha(Color rgb, float a) {
    return {rgb.r, rgb.g, rgb.b, a};
}

// Colour A goes to the first colour property the material's shader offers: sprites and
// unlit shaders call it _Color, some tint shaders _Tint, particle shaders _TintColor.
void WriteColorA(Material& m, Color a) {
    for (int id : {ColorId(), TintId(), TintColorId()}) {
        if (m.HasProperty(id)) {
            m.SetColor(id, WithAlpha(a, m.GetColor(id).a));
            return;
        }
    }
}

float ChannelValue(float centre, float angle, float length, float minLength, float maxLength,
                   bool rampIncludesHalf) {
    float x = std::fabs(visual::SignedTurn(centre - angle)) / 120.0f;
    if (x < 0.5f) return maxLength;
    bool onRamp = (rampIncludesHalf ? x >= 0.5f : x > 0.5f) && x < 1.0f;
    return onRamp ? minLength + 2.0f * (1.0f - x) * (length - minLength) : minLength;
}

}  // namespace

ColorChanger* ColorChanger::instance() {
    if (ColorChanger* live = instance_.get()) return live;
    // The holder builds the colour source switched off, so the search looks at inactive
    // objects too: readers of the colours get the one instance rather than nothing.
    instance_ = FindObjectOfType<ColorChanger>(true);
    return instance_.get();
}

Color ColorChanger::GetColor(float length, float angle) const {
    // Red's ramp starts at exactly 60 degrees, green's and blue's just after: at a hue of 60
    // red is high and green still low, which keeps pure red, green and blue at their centres.
    return {ChannelValue(0.0f, angle, length, colorMinLength, colorMaxLength, true),
            ChannelValue(120.0f, angle, length, colorMinLength, colorMaxLength, false),
            ChannelValue(240.0f, angle, length, colorMinLength, colorMaxLength, false), 1.0f};
}

void ColorChanger::SetColorC(int no) {
    colorC = GetColor(colorMaxLength, colorAngleNow + 120.0f * static_cast<float>(no));
    beatColorEasing = false;
}

void ColorChanger::SetBeatColor(Color c) {
    beatColorEasing = Comfort::ReducedFlashing();
    if (beatColorEasing)
        beatColor = c;
    else
        colorC = c;
}

void ColorChanger::Awake() {
    instance_ = this;
    DontDestroyOnLoad(gameObject());
}

void ColorChanger::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

Color ColorChanger::BackgroundColor() const {
    float s = 0.0f;
    if (GameController* run = GameController::script.get()) s = 2.0f * (run->strengh - 0.5f);
    float k = 0.1f;
    if (ThemeManager* theme = ThemeManager::script.get()) k = theme->backgroundColorRatio;
    Color mid = (colorA + colorB) * 0.5f;
    return backgroundColorFrom + (backgroundColorTo - mid * s) * k;
}

float ColorChanger::InvertAlpha() const {
    PlayerBehavior* avatar = PlayerBehavior::instance.get();
    if (avatar && avatar->slowMotion) return 0.15f;
    ThemeManager* theme = ThemeManager::script.get();
    Bloom* bloom = theme ? theme->bloom.get() : nullptr;
    // Without a bloom effect nothing glows, so only the base alpha shows.
    if (!bloom) return 0.15f;
    Vector3 rgb{Mathf::Clamp01(colorA.r), Mathf::Clamp01(colorA.g), Mathf::Clamp01(colorA.b)};
    float glow = std::fabs(0.4f * bloom->intensity / (1.0f - 0.67f * bloom->threshold));
    return 0.15f + 0.85f * (rgb.magnitude() / std::sqrt(3.0f)) * glow;
}

void ColorChanger::Update() {
    if (!mainCam) mainCam = Camera::main();

    // The background mixes last frame's colours: it is written before the hue moves on.
    Color background = BackgroundColor();
    if (Camera* cam = mainCam.get()) cam->backgroundColor = background;

    colorAngleNow = std::fmod(colorAngleNow, 360.0f);
    colorAngleTo = std::fmod(colorAngleTo, 360.0f);
    colorAngleNow += visual::SignedTurn(colorAngleTo - colorAngleNow) *
                     Mathf::ApproachFactor(0.1f, Time::deltaTime);

    colorA = GetColor(colorMaxLength, colorAngleNow);
    colorB = GetColor(colorMaxLength, colorAngleNow - 120.0f);
    if (beatColorEasing)
        colorC = visual::ApproachRgb(colorC, beatColor, Comfort::kBeatColorRate, Time::deltaTime);

    for (auto& m : colorMaterialsA)
        if (m) WriteColorA(*m, colorA);
    for (auto& m : colorMaterialsB)
        if (m) m->SetColor(ColorId(), WithAlpha(colorB, m->GetColor(ColorId()).a));
    for (auto& m : colorMaterialC)
        if (m)
            m->SetColor(ColorId(),
                        visual::ApproachRgb(m->GetColor(ColorId()), colorC, 0.9f, Time::deltaTime));
    for (auto& m : randomColor) {
        if (!m) continue;
        // Drawn in this order per material so that a seeded run repeats exactly.
        float u1 = Random::Range(-0.2f, 0.2f);
        float u2 = Random::Range(-0.2f, 0.2f);
        float u3 = Random::Range(-0.2f, 0.2f);
        float u4 = Random::Range(0.4f, 0.6f);
        m->SetColor(ColorId(), {colorA.r + u1, colorA.g + u2, colorA.b + u3, colorA.a + u4});
    }

    if (ThemeManager::script) {
        Color tint = WithAlpha(background, InvertAlpha());
        for (auto& m : colorAInvert)
            if (m) m->SetColor(TintColorId(), tint);
    }
}

void ColorChanger::SetInstant() {
    colorAngleTo = std::fmod(colorAngleTo, 360.0f);
    colorAngleNow = colorAngleTo;
    colorA = GetColor(colorMaxLength, colorAngleNow);
    colorB = GetColor(colorMaxLength, colorAngleNow - 120.0f);
    for (auto& m : colorMaterialsA)
        if (m) WriteColorA(*m, colorA);
    for (auto& m : colorMaterialsB)
        if (m) m->SetColor(ColorId(), WithAlpha(colorB, m->GetColor(ColorId()).a));
    for (auto& m : colorMaterialC)
        if (m) m->SetColor(ColorId(), WithAlpha(colorC, m->GetColor(ColorId()).a));
    for (auto& m : randomColor)
        if (m) m->SetColor(ColorId(), Color::white());
    for (auto& m : colorAInvert)
        if (m) m->SetColor(TintColorId(), Color::black());
}

}  // namespace game
