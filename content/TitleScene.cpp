// The scene "Title": the title camera with its spring, the title text and its sparks, the
// scores with their line and crown, the start prompt, the lock and its masks over a locked
// song, the cover with the song's name and creator, the songs' themes that follow the finger,
// and the backdrop layers. The title's buttons are on the UI template's Title pages.
#include <set>

#include "content/Content.h"
#include "content/DirectStart.h"
#include "content/Library.h"
#include "content/Parts.h"
#include "content/SceneParts.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/SongTable.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"
#include "game/title/TitleScore.h"
#include "game/ui/TouchController.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/CameraShake.h"
#include "game/visual/CoverBackgroundAmbientColor.h"
#include "game/visual/CoverView.h"
#include "game/visual/GameQualitySetting.h"
#include "game/visual/Rotate.h"
#include "game/visual/SlideHint.h"
#include "game/visual/SpriteAmbientColor.h"
#include "game/visual/TextAmbientColor.h"
#include "game/visual/ThemeManager.h"
#include "game/visual/TitleScroll.h"
#include "game/visual/TitleShade.h"
#include "game/visual/Wawa.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"

namespace content {

using namespace platform;
using namespace game;

namespace {

// The title camera rests here; the view is 4.5 by 8 units around it.
constexpr Vector3 kCameraRest{0.0f, 4.25f, -10.0f};

TextMesh* Text(GameObject& go, const std::string& text, float size, int order,
               TextAnchor anchor = TextAnchor::MiddleCenter) {
    auto* t = go.AddComponent<TextMesh>();
    t->text = text;
    t->anchor = anchor;
    t->alignment = anchor == TextAnchor::MiddleLeft ? TextAlignment::Left : TextAlignment::Center;
    t->characterSize = size;
    t->fontSize = 64;
    t->sortingOrder = order;
    return t;
}

// Sparks of the title: a burst (`count` at once, played on demand) or a stream that runs
// from the start.
ParticleSystem* Sparks(GameObject& go, float countOrRate, float speed, float lifetime, float size,
                       Color color, bool stream) {
    if (!stream)
        return AddBurst(go, static_cast<int>(countOrRate), speed, lifetime, size, color, 0.3f);
    ParticleSystem* ps = AddStream(go, countOrRate, speed, lifetime, size, color, 0.3f);
    ps->main.playOnAwake = true;
    return ps;
}

// A full-view sprite under the camera (9:16 and wider screens are covered).
SpriteRenderer* Screenful(Transform* cam, const std::string& name, Sprite* sprite, float depth,
                          int order, Color color) {
    GameObject* go = Make(name, {0, 0, depth}, cam);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->color = color;
    sr->sortingOrder = order;
    const Vector2 size = sprite ? sprite->size() : Vector2{1, 1};
    go->transform()->SetLocalScale(
        {7.2f / std::max(size.x, 1e-3f), 8.6f / std::max(size.y, 1e-3f), 1});
    return sr;
}

GameObject* BuildCamera() {
    GameObject* camGo = Make("TitleCam", kCameraRest);
    MakeMainCamera(*camGo);
    auto* bloom = camGo->AddComponent<Bloom>();
    bloom->threshold = 0.55f;
    bloom->intensity = 0.9f;
    camGo->AddComponent<Blur>()->SetEnabled(false);
    return camGo;
}

TitleCam* AddTitleController(GameObject* camGo) {
    auto* title = camGo->AddComponent<TitleCam>();
    title->gameStartSfx = Library::Sfx("game_start");
    title->gameOverSfx = Library::Sfx("title_arrive");
    title->creditsSfx = Library::Sfx("credits");

    // Backdrop layers that lag behind the camera's spring, the deepest the most.
    const struct {
        const char* art;
        float parallax, alpha, size;
        int order;
    } layers[] = {{"backdrop/bg_grid", 0.6f, 0.35f, 1.0f, -80},
                  {"backdrop/bg_hex", 0.3f, 0.25f, 1.0f, -75}};
    for (const auto& l : layers) {
        SpriteRenderer* sr = Screenful(camGo->transform(), l.art, Library::Art(l.art), 20.0f,
                                       l.order, Color(1, 1, 1, l.alpha));
        sr->gameObject()->AddComponent<TitleScroll>()->parallax = l.parallax;
        auto* tint = sr->gameObject()->AddComponent<SpriteAmbientColor>();
        tint->colorSource = SpriteAmbientColor::ColorSource::colorB;
        tint->multColor = 0.6f;
        tint->addColor = 0.0f;
    }
    // The dark shade that settles over the backdrop while the music plays.
    SpriteRenderer* shade = Screenful(camGo->transform(), "Shade", Sprites::WhiteSquare(), 15.0f,
                                      -70, Color(0, 0, 0, 0));
    shade->gameObject()->AddComponent<TitleShade>()->ren = shade;

    // The full-view tint the song switcher eases to the theme's colour: a soft glow behind the
    // backdrop and its shade, so it lights the screen without washing it out.
    SpriteRenderer* filter =
        Screenful(camGo->transform(), "AlphaFilter", Library::Art("backdrop/bg_glow"), 22.0f, -90,
                  Color(1, 1, 1, 0));
    filter->SetSharedMaterial(Library::Shared("titleFilter", "Particles/Additive"));
    title->alphaFilter = filter;

    // Leaving: the screen fills with black as the next scene comes.
    GameObject* fade = Make("FadeToFull", {0, 0, 1.0f}, camGo->transform());
    ParticleSystem* fadePs = Sparks(*fade, 1, 0.0f, 0.5f, 14.0f, Color(0, 0, 0, 1), false);
    fadePs->main.startLifetime = MinMaxCurve(0.6f);
    fadePs->main.startSize = MinMaxCurve(14.0f);
    fadePs->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    fadePs->colorOverLifetime.start = Color(1, 1, 1, 0);
    fadePs->colorOverLifetime.end = Color(1, 1, 1, 1);
    fadePs->sizeOverLifetime.enabled = false;
    // Black drawn by alpha blending: the default particle material adds light, and added
    // black shows nothing.
    MaterialRef fadeMaterial = Library::Shared("viewFade", "Particles/Alpha Blended");
    fadeMaterial->SetMainTexture(Texture::White());
    fadePs->SetSharedMaterial(fadeMaterial);
    fadePs->shape.enabled = false;
    title->fadeToFull = fadePs;

    // A new best: a white flash that fades out.
    GameObject* flash = Make("HighScoreFlash", {0, 0, 1.5f}, camGo->transform());
    ParticleSystem* flashPs = Sparks(*flash, 1, 0.0f, 1.2f, 14.0f, Color(1, 1, 1, 0.7f), false);
    flashPs->main.startLifetime = MinMaxCurve(1.2f);
    flashPs->main.startSize = MinMaxCurve(14.0f);
    flashPs->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    flashPs->sizeOverLifetime.enabled = false;
    title->highScoreAlphaFadeOutPar = flashPs;
    return title;
}

void BuildTitleText(TitleCam* cam) {
    GameObject* go = Make("TitleText", {0, 7.0f, -9.0f});
    TextMesh* t = Text(*go, "PULSEHOP", 0.095f, 40);
    t->SetSharedMaterial(Library::Shared("titleText", "Text/SDF"));
    cam->text = t;
    GameObject* par = Make("TitleTextPar", {0, 0, 0.2f}, go->transform());
    ParticleSystem* ps = Sparks(*par, 14.0f, 0.6f, 1.6f, 0.35f, Color(1, 1, 1, 0.15f), true);
    ps->shape.shapeType = ParticleSystemShapeType::Edge;
    ps->shape.radius = 1.7f;
    cam->textPar = ps;
    // Shards that fly up with the camera when the title is left.
    GameObject* fragile = Make("Fragile", {0, 7.0f, -9.1f});
    ParticleSystem* shards = Sparks(*fragile, 30, 3.0f, 0.8f, 0.25f, Color(1, 1, 1, 0.8f), false);
    shards->shape.shapeType = ParticleSystemShapeType::Edge;
    shards->shape.radius = 1.6f;
    cam->fragile = shards;
}

void BuildScores() {
    GameObject* root = Make("TitleScore");
    auto* score = root->AddComponent<TitleScore>();
    GameObject* prompt = Make("TapToStart", SongSwitcher::kTapToStartPosition, root->transform());
    score->tapToStart = Text(*prompt, "", 0.045f, 40);
    GameObject* top = Make("TopScore", {0, 5.95f, -9.5f});
    score->topScoreText = Text(*top, "0", 0.16f, 40);
    top->AddComponent<TextAmbientColor>()->addColor = 0.35f;
    GameObject* last = Make("LastScore", {0, 5.05f, -9.5f});
    score->lastScoreText = Text(*last, "", 0.07f, 40);
    GameObject* line = Make("Line", {0, 5.5f, -9.5f});
    Picture(*line, Library::Art("ui/title_line"), 1.0f, 39, Color(1, 1, 1, 0.8f));
    if (Sprite* s = Library::Art("ui/title_line"))
        line->transform()->SetLocalScale(
            {2.2f / std::max(s->size().x, 1e-3f), 0.05f / std::max(s->size().y, 1e-3f), 1});
    score->line = line;
    GameObject* crown = Make("Crown", {0, 6.55f, -9.5f});
    Picture(*crown, Library::Art("gameplay/crown"), 0.6f, 41, Color(1, 0.85f, 0.3f, 1));
    score->crown = crown;
    GameObject* explode = Make("Explode", {0, 5.95f, -9.4f});
    score->explodePar = Sparks(*explode, 80, 7.0f, 1.0f, 0.4f, Color(1, 0.9f, 0.6f, 1), false);
}

// The equaliser that plays beside the cover: four cells of four bars, made here because the
// strip is played by moving its texture offset, so it must be a whole texture of its own (an
// atlas sprite would slide into its neighbours).
Sprite* EqualiserStrip() {
    static Sprite* strip = [] {
        constexpr int kCell = 16, kCells = 4;
        const int heights[kCells][4] = {
            {6, 12, 9, 4}, {10, 7, 14, 8}, {14, 10, 5, 12}, {8, 15, 11, 6}};
        std::vector<uint8_t> px(static_cast<size_t>(kCell * kCells * kCell * 4), 0);
        for (int c = 0; c < kCells; ++c)
            for (int b = 0; b < 4; ++b)
                for (int h = 0; h < heights[c][b]; ++h)
                    for (int w = 0; w < 3; ++w) {
                        const int x = c * kCell + b * 4 + w + 1,
                                  row = kCell - 1 - h;  // top row first
                        uint8_t* p = &px[static_cast<size_t>((row * kCell * kCells + x) * 4)];
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
        auto tex = Texture::Create(kCell * kCells, kCell, TextureFormat::RGBA8, std::move(px),
                                   FilterMode::Point);
        return Sprites::Register(
            "title_equaliser_strip",
            Sprite::Create(tex, {0, 0, kCell * kCells, kCell}, {0.5f, 0.5f}, kCell / 0.2f));
    }();
    return strip;
}

void BuildCover() {
    GameObject* root = Make("CoverView", {-1.55f, 1.75f, -9.5f});
    auto* view = root->AddComponent<CoverView>();
    view->pos = root->transform()->localPosition();
    GameObject* frame = Make("CoverFrame", {0, 0, 0.05f}, root->transform());
    // The gradient runs over the sprite's texture coordinates, so the frame is a sprite of
    // a whole texture of its own (a sprite cut from an atlas would see one flat colour).
    static const std::shared_ptr<Sprite> white =
        Sprite::Create(Texture::White(), {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f);
    SpriteRenderer* back = Picture(*frame, white.get(), 1.0f, 34, Color(1, 1, 1, 1));
    if (Sprite* s = back->sprite)
        frame->transform()->SetLocalScale({0.8f / s->size().x, 0.8f / s->size().y, 1});
    back->SetSharedMaterial(Material::Create("Custom/CoverGradient"));
    frame->AddComponent<CoverBackgroundAmbientColor>();
    GameObject* cover = Make("Cover", {}, root->transform());
    SpriteRenderer* c = Picture(*cover, nullptr, 1.0f, 35);
    view->cover = c;
    // Covers are square pictures of one size: fit them to 0.72 units.
    const Sprite* any = Library::Art("covers/cover_first_light");
    const float side = any ? std::max(any->size().x, 1e-3f) : 1.0f;
    cover->transform()->SetLocalScale({0.72f / side, 0.72f / side, 1});
    GameObject* name = Make("SongName", {0.55f, 0.13f, 0}, root->transform());
    view->songNameText = Text(*name, "", 0.05f, 40, TextAnchor::MiddleLeft);
    GameObject* creator = Make("Creator", {0.55f, -0.17f, 0}, root->transform());
    TextMesh* ct = Text(*creator, "", 0.032f, 40, TextAnchor::MiddleLeft);
    ct->color = Color(1, 1, 1, 0.7f);
    view->creatorNameText = ct;

    // One cell of the strip shows at a time: the quad and the texture are both a quarter wide.
    GameObject* eq = Make("Equaliser", {0.65f, -0.42f, 0}, root->transform());
    SpriteRenderer* bars = Picture(*eq, EqualiserStrip(), 1.0f, 40, Color(1, 1, 1, 0.75f));
    MaterialRef barsMat = Material::Create("Sprites/Default");
    barsMat->SetTextureScale(Material::kMainTex(), {0.25f, 1.0f});
    bars->SetSharedMaterial(barsMat);
    eq->transform()->SetLocalScale({0.25f, 1.0f, 1.0f});
    auto* wawa = eq->AddComponent<Wawa>();
    wawa->frame = 4;
    wawa->v = 6.0f;

    // At the right edge, halfway up: a pointer that swings, for the songs that slide in.
    GameObject* hint = Make("SlideHint");
    hint->AddComponent<SlideHint>()->boarderShift = -0.25f;
    GameObject* arrow = Make("Arrow", {}, hint->transform());
    Picture(*arrow, Library::Art("ui/button_play"), 0.25f, 38, Color(1, 1, 1, 0.35f));
}

void BuildSwitcher() {
    // Deep in the view, so that the lock's resting place (local z -28) lies in front of the
    // camera.
    GameObject* root = Make("SongSwitcher", {0, 0, 30});
    for (int song = 1; song <= game::kSongCount; ++song) {
        GameObject* theme = BuildTheme(song, ThemeData(song));
        theme->transform()->SetParent(root->transform(), false);
    }
    auto* sw = root->AddComponent<SongSwitcher>();
    sw->switchSongSFX = Library::Sfx("song_switch");
    sw->unlockSfx = Library::Sfx("unlock");
    sw->lockShakeSfx = Library::Sfx("lock_shake");
    sw->unlockVoice.assign(game::kSongListLength, Clip());
    for (int song = 1; song <= game::kSongCount; ++song)
        sw->unlockVoice[static_cast<size_t>(song)] =
            Library::Voice("unlockVoice", "announcer", song - 1);

    // The lock's placement is authored for a small lock; its holder draws it three times as
    // large, around the same point of the screen.
    GameObject* lockHolder = Make("LockHolder", {0, -8.0f, 0}, root->transform());
    lockHolder->transform()->SetLocalScale({3, 3, 1});
    GameObject* lock = Make("Lock", SongSwitcher::kLockPosition, lockHolder->transform());
    SpriteRenderer* lr = lock->AddComponent<SpriteRenderer>();
    lr->sprite = Library::Art("gameplay/lock");
    lr->sortingOrder = 30;
    lr->color = Color(1, 1, 1, 0);
    lock->transform()->SetLocalScale(SongSwitcher::kLockScale);
    sw->lockSprite = lr;
    // The masks darken everything behind the lock, opaque: the texts and the cover stay over
    // them.
    for (int i = 0; i < 2; ++i) {
        GameObject* m = Make(i == 0 ? "Mask" : "MaskGlow", {0, 4.25f, -5.0f});
        SpriteRenderer* sr = m->AddComponent<SpriteRenderer>();
        sr->sprite = Sprites::WhiteSquare();
        sr->color = Color(0, 0, 0, 0);
        sr->sortingOrder = 20 + i;
        m->transform()->SetLocalScale({7.2f, 8.6f, 1});
        sw->masks.emplace_back(sr);
    }
    GameObject* unlock = Make("UnlockPar", {0, 4.1f, -9.2f});
    sw->unlockPar = Sparks(*unlock, 70, 6.0f, 1.1f, 0.35f, Color(1, 1, 1, 1), false);
    GameObject* songText = Make("SongTextPar", {0, 2.7f, -9.2f});
    ParticleSystem* stp = Sparks(*songText, 18, 1.5f, 0.5f, 0.2f, Color(1, 1, 1, 0.6f), false);
    stp->shape.shapeType = ParticleSystemShapeType::Edge;
    stp->shape.radius = 1.0f;
    sw->songTextPar = stp;
}

void BuildTouch() {
    GameObject* go = Make("TouchController");
    auto* touch = go->AddComponent<TouchController>();
    GameObject* in = Make("TapInPar", {}, go->transform());
    touch->tapInPar = Sparks(*in, 12, 1.5f, 0.4f, 0.3f, Color(1, 1, 1, 0.7f), false);
    GameObject* out = Make("TapOutPar", {}, go->transform());
    touch->tapOutPar = Sparks(*out, 24, 3.0f, 0.5f, 0.3f, Color(1, 1, 1, 0.9f), false);
}

void OnTitlePage(GameObject* go) {
    if (!go) return;
    go->layer = TitleCam::kTitlePageLayer;
    for (Transform* c : go->transform()->children()) OnTitlePage(c->gameObject());
}

void BuildTitle() {
    LayerMask::SetLayerName(TitleCam::kTitlePageLayer, TitleCam::kTitlePageLayerName);
    const size_t first = Engine::Instance().objects().size();
    // The holder wakes first (the title controller switches its UI and wakes its players),
    // then the camera, which the themes look for when they wake.
    MakeHolder();
    GameObject* camGo = BuildCamera();
    TitleCam* cam = AddTitleController(camGo);
    BuildTitleText(cam);
    BuildScores();
    BuildCover();
    BuildTouch();
    BuildSwitcher();
    Make("DirectStart")->AddComponent<DirectStart>();
    // Of the objects built here, those that belong to the title's first page.
    const std::set<std::string> page = {
        "TitleText", "Fragile",   "TitleScore", "TopScore",  "LastScore",   "Line",     "Crown",
        "Explode",   "CoverView", "LockHolder", "UnlockPar", "SongTextPar", "SlideHint"};
    const auto& objects = Engine::Instance().objects();
    for (size_t i = first; i < objects.size(); ++i)
        if (objects[i] && page.count(objects[i]->name())) OnTitlePage(objects[i].get());
}

}  // namespace

void RegisterTitle() {
    RegisterScene(game::kTitleScene, BuildTitle);
}

}  // namespace content
