// "Prefabs/UI/UICamera": the UI camera with its screens and pages. Every menu and in-game
// control is a sprite in the world on the layer "UI", drawn only by this camera over the main
// one, with a 2D collider for the touch test.
#include "content/Content.h"
#include "content/Library.h"

#include "game/ui/ContinueButton.h"
#include "game/ui/ContinuePanel.h"
#include "game/ui/GamePlayBackButton.h"
#include "game/ui/GamePlayPauseButton.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "game/ui/SimpleScaleTweener.h"
#include "game/ui/TutorialBackButton.h"
#include "game/ui/UILayerTag.h"
#include "game/ui/UIManager.h"
#include "game/ui/UITypeTag.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/VideoPlayer.h"

namespace content {

using namespace platform;
using namespace game;

namespace {

GameObject* Node(Transform* parent, const std::string& name, Vector3 local = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(local);
    return go;
}

SpriteRenderer* Picture(GameObject& go, const std::string& art, float size, int order = 0, Color color = Color::white()) {
    auto* sr = go.AddComponent<SpriteRenderer>();
    sr->sprite = Library::Art(art);
    sr->color = color;
    sr->sortingOrder = order;
    go.transform()->SetLocalScale({size, size, 1});
    return sr;
}

// A button's touch area: a trigger, so that it answers the touch test but never stands in the
// way of a body.
void AddTouchArea(GameObject& go) {
    auto* box = go.AddComponent<BoxCollider2D>();
    box->size = {1.0f, 1.0f};
    box->isTrigger = true;
}

// A full-screen plain sprite (the view is 4.5 by 8 units).
void Cover(GameObject& go, Color color) {
    auto* sr = go.AddComponent<SpriteRenderer>();
    sr->sprite = Sprites::WhiteSquare();
    sr->color = color;
    go.transform()->SetLocalScale({5.0f, 9.0f, 1});
}

template <class Button>
Button* MakeButton(Transform* page, const std::string& name, const std::string& art, Vector3 local, float size) {
    GameObject* go = Node(page, name, local);
    Picture(*go, art, size, 10);
    AddTouchArea(*go);
    auto* b = go->AddComponent<Button>();
    b->pressedSfx = {Library::Sfx("button_press_0"), Library::Sfx("button_press_1")};
    b->releasedSfx = {Library::Sfx("button_release_0"), Library::Sfx("button_release_1")};
    return b;
}

void SetLayerRecursive(GameObject* go, int layer) {
    go->layer = layer;
    for (Transform* c : go->transform()->children()) SetLayerRecursive(c->gameObject(), layer);
}

TextMesh* Label(Transform* parent, const std::string& name, const std::string& text, Vector3 local, float size) {
    GameObject* go = Node(parent, name, local);
    auto* t = go->AddComponent<TextMesh>();
    t->text = text;
    t->anchor = TextAnchor::MiddleCenter;
    t->alignment = TextAlignment::Center;
    t->characterSize = size;
    t->fontSize = 64;
    t->sortingOrder = 20;
    return t;
}

void BuildPlayScreen(Transform* root) {
    GameObject* play = Node(root, "Play", {0, 0, 10});
    play->AddComponent<UITypeTag>()->state = UIType::Play;
    std::vector<Transform*> pages;
    for (int i = 0; i <= 4; ++i) {
        GameObject* page = Node(play->transform(), "Page" + std::to_string(i));
        page->AddComponent<UILayerTag>()->layer = i;
        pages.push_back(page->transform());
    }
    // 0: play, with the pause button in the top corner.
    MakeButton<GamePlayPauseButton>(pages[0], "Pause", "ui/button_pause", {1.75f, 3.45f, 0}, 0.45f);

    // 1: paused. The whole screen is the overlay: touching it resumes.
    GameObject* overlay = Node(pages[1], "PauseFilter", {0, 0, 1});
    Cover(*overlay, Color(0, 0, 0, 0.8f));
    AddTouchArea(*overlay);
    overlay->AddComponent<GamePlayPauseFilter>()->isIgnoreScreen = true;
    Label(overlay->transform(), "Paused", "PAUSED", {0, 0.12f, -0.1f}, 0.02f);
    MakeButton<GamePlayBackButton>(pages[1], "Back", "ui/button_back", {0, -2.6f, 0}, 0.6f)->isIgnoreScreen = true;

    // 2: the continue offer: a countdown and two buttons.
    GameObject* panel = Node(pages[2], "ContinuePanel");
    auto* cp = panel->AddComponent<ContinuePanel>();
    TextMesh* count = Label(panel->transform(), "CountDown", "5", {0, 1.6f, 0}, 0.25f);
    cp->countDownText = count;
    cp->tickSFX = Library::Sfx("countdown_tick");
    auto* tick = count->gameObject()->AddComponent<SimpleScaleTweener>();
    tick->startScale = {1.4f, 1.4f, 1};
    tick->targetScale = {1, 1, 1};
    tick->duration = 0.3f;
    Label(panel->transform(), "Title", "CONTINUE?", {0, 2.8f, 0}, 0.09f);
    auto* cont = MakeButton<ContinueButton>(panel->transform(), "Continue", "ui/button_continue", {0, -0.2f, 0}, 1.1f);
    cont->isContinue = true;
    cont->isIgnoreScreen = true;
    cont->spriteRenderer = cont->GetComponent<SpriteRenderer>();
    cont->isVipSprite = Library::Art("ui/free_continue");
    auto* skip = MakeButton<ContinueButton>(panel->transform(), "Skip", "ui/button_play", {0, -2.0f, 0}, 0.6f);
    skip->isContinue = false;
    skip->isIgnoreScreen = true;
    skip->spriteRenderer = skip->GetComponent<SpriteRenderer>();
    skip->isVipSprite = Library::Art("ui/button_play");

    // 4: the tutorial page: the animation of a tapping finger and the way back.
    GameObject* dim = Node(pages[4], "Dim", {0, 0, 1});
    Cover(*dim, Color(0, 0, 0, 0.85f));
    GameObject* video = Node(pages[4], "Video", {0, 0.6f, 0});
    Picture(*video, "tutorial/tap_0", 2.4f, 10);
    auto* vp = video->AddComponent<VideoPlayer>();
    vp->clip = VideoClip::FromSprites("tutorial/tap_", 6.0f);
    vp->isLooping = true;
    Label(pages[4], "Hint", "TAP ON A PLATFORM: JUMP\nTAP IN THE AIR: SLOW DOWN\nLET GO: DIVE", {0, -1.2f, 0}, 0.045f);
    MakeButton<TutorialBackButton>(pages[4], "TutorialBack", "ui/button_back", {0, -3.0f, 0}, 0.6f)->isIgnoreScreen = true;
}

void BuildUICamera(GameObject& root) {
    auto* cam = root.AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 4.0f;
    cam->depth = 1.0f;
    cam->clearFlags = CameraClearFlags::Depth;
    const int ui = LayerMask::NameToLayer("UI");
    cam->cullingMask = 1u << static_cast<uint32_t>(ui);
    // Far to the side of the playfield: what the UI camera sees never mixes with the world's
    // objects, whichever camera or query looks.
    root.transform()->SetPosition({1000, 0, -10});
    auto* manager = root.AddComponent<UIManager>();
    GameObject* fade = Node(root.transform(), "FadeToAlpha", {0, 0, 5});
    auto* ps = fade->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    ps->main.startLifetime = MinMaxCurve(0.6f);
    ps->main.startSpeed = MinMaxCurve(0.0f);
    ps->main.startSize = MinMaxCurve(12.0f);
    ps->main.startColor = MinMaxGradient(Color(0, 0, 0, 1));
    ps->emission.rateOverTime = MinMaxCurve(0.0f);
    ps->emission.bursts = {ParticleBurst{0.0f, 1}};
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.end = Color(1, 1, 1, 0);
    manager->fadeToAlpha = ps;
    BuildPlayScreen(root.transform());
    SetLayerRecursive(&root, ui);
}

}  // namespace

void RegisterUi() { Resources::Register("Prefabs/UI/UICamera", BuildUICamera); }

}  // namespace content
