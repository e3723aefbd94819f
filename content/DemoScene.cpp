// "UtilityDemo": a small scene that shows the general utility library at work on the canvas
// UI: a score that counts up in juicy pops, a palette-coloured button that answers the
// pointer, a box shaken by Perlin noise, and sparks that home in on the score.
#include <memory>

#include "content/Content.h"
#include "content/Library.h"
#include "content/SceneParts.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "utility/core/CoroutineManager.h"
#include "utility/motion/PerlinShaker.h"
#include "utility/motion/TraceBehaviour.h"
#include "utility/ui/Gradient.h"
#include "utility/ui/JuicyText.h"
#include "utility/ui/PaletteControl.h"
#include "utility/ui/SelectablePalette.h"

namespace content {

using namespace platform;

namespace {

// Positions are on the canvas and not relative to the parent: the button's label is given the same
// point as the button it hangs under. Everything is placed at z 0.
GameObject* Element(GameObject* parent, const std::string& name, Vector2 at, Vector2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    go->transform()->SetPosition({at.x, at.y, 0});
    go->AddComponent<ui::RectTransform>()->sizeDelta = size;
    return go;
}

// Every 1.2 s a spark flies to the score and pays ten; every 2 s the box shakes.
class UtilityDemo : public Component {
  public:
    // BuildDemo fills these three after the component is added, so Update and LaunchSpark test
    // them before use.
    Ref<QuokilGames::JuicyText> score;
    Ref<GameObject> canvas;
    Ref<GameObject> box;
    // The true total; the score text merely follows it.
    int points = 0;
    // Seconds left until the next spark and the next shake. The short first values bring the first
    // spark after 0.4 s and the first shake after 1 s.
    float sparkClock = 0.4f, shakeClock = 1.0f;

    void Update() override {
        sparkClock -= Time::deltaTime;
        shakeClock -= Time::deltaTime;
        if (sparkClock <= 0.0f) {
            // Set afresh, not added to, so a long frame launches one spark and the time it overran
            // is dropped.
            sparkClock = 1.2f;
            LaunchSpark();
        }
        // Without a box the clock just runs on below zero.
        if (shakeClock <= 0.0f && box) {
            shakeClock = 2.0f;
            QuokilGames::PerlinShaker::ShakePosition(box->transform(), {18, 18, 0}, 0.7f, 25.0f,
                                                     true, false,
                                                     QuokilGames::EaseStyle::QuadEaseOut);
        }
    }

    // The ten points are paid when the spark arrives, not when it leaves, so the score changes
    // together with what the player sees.
    void LaunchSpark() {
        if (!canvas || !score) return;
        const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
        // Starts somewhere in the middle 70 percent of the width: on a screen 720 wide, x lies
        // between 108 and 612.
        GameObject* spark =
            Element(canvas, "Spark", {Random::Range(0.15f, 0.85f) * w, h * 0.22f}, {34, 34});
        auto* image = spark->AddComponent<ui::Image>();
        image->SetSprite(Sprites::SoftCircle());
        // Only the hue is random; fixed saturation and full value keep the sparks equally bright.
        image->SetColor(Color::HSVToRGB(Random::value(), 0.7f, 1.0f));
        auto* trace = spark->AddComponent<QuokilGames::TraceBehaviour>();
        // The callback runs later, when this component may be gone. It therefore holds a Ref and
        // tests it on arrival, where a captured `this` could dangle.
        Ref<UtilityDemo> self(this);
        trace->StartTrace(
            score->transform()->position(),
            [self](GameObject* traced, Vector3) {
                // The spark is destroyed before the demo is tested, so it goes away even when
                // nobody is left to take the points.
                if (traced) Destroy(traced);
                if (UtilityDemo* demo = self) {
                    demo->points += 10;
                    // Points are counted even without a score text. The call passes the whole
                    // total, not the gain: the third spark passes 30.
                    if (demo->score)
                        demo->score->SetNumberAnimation(demo->points, 0.4f, "", "", 0.0f);
                }
            },
            true);
    }
};

// Builds camera, canvas and elements first and the Demo object last, because that one needs
// references to the score, the canvas and the box.
void BuildDemo() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>()->backgroundColor = Color(0.05f, 0.04f, 0.1f, 1);
    QuokilGames::CoroutineManager::Instance();

    // Read once, so the layout keeps the screen size of this moment. Places and most widths are
    // fractions of it while heights are fixed: at 720 by 1280 the button is 396 by 90, centred on
    // 360, 640.
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasRenderer>();

    auto* title =
        Element(canvas, "Title", {w * 0.5f, h * 0.9f}, {w * 0.9f, 60})->AddComponent<ui::Text>();
    title->SetText("UTILITY DEMO");
    title->SetFontSize(34);

    GameObject* scoreGo = Element(canvas, "Score", {w * 0.5f, h * 0.75f}, {w * 0.6f, 90});
    auto* scoreText = scoreGo->AddComponent<ui::Text>();
    // Matches the starting value of points and stands until the first spark lands.
    scoreText->SetText("0");
    scoreText->SetFontSize(64);
    scoreGo->AddComponent<ui::Shadow>()->SetEffectDistance({3, -3});
    auto* juicy = scoreGo->AddComponent<QuokilGames::JuicyText>();

    GameObject* button = Element(canvas, "Button", {w * 0.5f, h * 0.5f}, {w * 0.55f, 90});
    button->AddComponent<ui::Image>();
    auto* gradient = button->AddComponent<QuokilGames::Gradient>();
    auto* shadow = button->AddComponent<ui::Shadow>();
    shadow->SetEffectDistance({5, -5});
    button->AddComponent<ui::Selectable>();
    auto* control = button->AddComponent<QuokilGames::PaletteControl>();
    // The control works on components of its own button. Both are assigned before SetPalette is
    // called, so it has them when the palette arrives.
    control->gradient = gradient;
    control->shadowComponent = shadow;
    auto palette = std::make_shared<QuokilGames::SelectablePalette>();
    palette->normalColorV1 = Color(1.0f, 0.45f, 0.2f, 1);
    palette->normalColorV2 = Color(0.9f, 0.1f, 0.5f, 1);
    palette->shadowNormalColor = Color(0.2f, 0.0f, 0.15f, 0.8f);
    palette->addPressedColor = Color(0.25f, 0.25f, 0.25f, 0);
    control->SetPalette(palette);
    auto* label =
        Element(button, "Label", {w * 0.5f, h * 0.5f}, {w * 0.5f, 60})->AddComponent<ui::Text>();
    label->SetText("PRESS ME");
    label->SetFontSize(30);

    GameObject* boxGo = Element(canvas, "Box", {w * 0.5f, h * 0.3f}, {110, 110});
    boxGo->AddComponent<ui::Image>()->SetColor(Color(0.3f, 0.8f, 1.0f, 1));

    auto* demo = GameObject::Create("Demo")->AddComponent<UtilityDemo>();
    demo->score = juicy;
    demo->canvas = canvas;
    demo->box = boxGo;
}

}  // namespace

void RegisterDemo() {
    // Hands over the function itself; nothing of the scene is built here.
    RegisterScene(game::kUtilityDemoScene, BuildDemo);
}

}  // namespace content
