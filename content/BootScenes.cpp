// The boot chain and the credits: "Loading" (the first scene of the build) shows the loading
// percentage while the holder of the shared objects comes up, "Logo" zooms on the maker's logo
// with its sound, and "Credits" holds the two swipeable pages of credit lines. The credits' back
// button lives on the UI template's Credits screen.
#include "content/BootScenes.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/Library.h"
#include "content/SceneParts.h"
#include "game/boot/CreditsBackButton.h"
#include "game/boot/CreditsButton.h"
#include "game/boot/CreditsPageController.h"
#include "game/boot/Loading.h"
#include "game/boot/Logo.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/music/SongTable.h"
#include "game/ui/UILayerTag.h"
#include "game/ui/UITypeTag.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/GameQualitySetting.h"
#include "game/visual/Rotate.h"
#include "game/visual/SpriteAmbientColor.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/text/Localisation.h"

namespace content {

using namespace platform;
using namespace game;

namespace {

// The layer of the credits' pictures (the maker's logo, the song covers): drawn by the credits'
// icon camera after the main camera's bloom, so they keep their own colours.
constexpr int kCreditsIconLayer = 9;
constexpr const char* kCreditsIconLayerName = "CreditsIcon";

// The deep background of the boot screens.
constexpr Color kNight{0.012f, 0.012f, 0.035f, 1.0f};
constexpr Color kNeonCyan{0.45f, 0.95f, 1.0f, 1.0f};

GameObject* Make(const std::string& name, Vector3 local = {}, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(local);
    return go;
}

SpriteRenderer* Picture(GameObject& go, Sprite* sprite, Color color, int order) {
    auto* sr = go.AddComponent<SpriteRenderer>();
    sr->sprite = sprite;
    sr->color = color;
    sr->sortingOrder = order;
    return sr;
}

// Scales `go` so that its sprite spans `width` by `height` world units.
void FitTo(GameObject& go, const Sprite* sprite, float width, float height) {
    const Vector2 size = sprite ? sprite->size() : Vector2{1, 1};
    go.transform()->SetLocalScale(
        {width / std::max(size.x, 1e-3f), height / std::max(size.y, 1e-3f), 1});
}

void SetLayerRecursive(GameObject* go, int layer) {
    go->layer = layer;
    for (Transform* c : go->transform()->children()) SetLayerRecursive(c->gameObject(), layer);
}

// Plain alpha blending over a square: what a full-view fade needs (the default particle
// material adds light, and black added is nothing).
MaterialRef FadeMaterial() {
    static MaterialRef m = [] {
        MaterialRef mat = Material::Create("Particles/Alpha Blended");
        mat->SetMainTexture(Texture::White());
        return mat;
    }();
    return m;
}

// One large black particle in front of the camera whose alpha runs from `from` to `to` over
// `seconds`: a fade of the whole view, played on demand.
ParticleSystem* ViewFade(Transform* camera, const std::string& name, float distance, float size,
                         float from, float to, float seconds, int order) {
    GameObject* go = Make(name, {0, 0, distance}, camera);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    ps->main.duration = seconds;
    ps->main.startLifetime = MinMaxCurve(seconds);
    ps->main.startSpeed = MinMaxCurve(0.0f);
    ps->main.startSize = MinMaxCurve(size);
    ps->main.startColor = MinMaxGradient(Color(0, 0, 0, 1));
    ps->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    ps->emission.rateOverTime = MinMaxCurve(0.0f);
    ps->emission.bursts = {ParticleBurst{0.0f, 1}};
    ps->shape.enabled = false;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.start = Color(1, 1, 1, from);
    ps->colorOverLifetime.end = Color(1, 1, 1, to);
    ps->SetSharedMaterial(FadeMaterial());
    ps->sortingOrder = order;
    return ps;
}

// Slow glowing dust rising across a band `width` wide: the neon haze of the boot screens.
ParticleSystem* Dust(GameObject& go, float width, float rate, Color color) {
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->main.loop = true;
    ps->main.playOnAwake = true;
    ps->main.startLifetime = MinMaxCurve(4.0f, 7.0f);
    ps->main.startSpeed = MinMaxCurve(0.25f, 0.9f);
    ps->main.startSize = MinMaxCurve(0.04f, 0.16f);
    ps->main.startColor = MinMaxGradient(color, Color(color.r, color.g, color.b, color.a * 0.4f));
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = MinMaxCurve(rate);
    ps->shape.shapeType = ParticleSystemShapeType::Edge;
    ps->shape.radius = width * 0.5f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.start = Color::white();
    ps->colorOverLifetime.end = Color(1, 1, 1, 0);
    ps->sortingOrder = 15;
    return ps;
}

Camera* BootCamera(GameObject* camGo, float orthographicSize) {
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = orthographicSize;
    cam->backgroundColor = kNight;
    cam->cullingMask = ~(1u << static_cast<uint32_t>(LayerMask::NameToLayer("UI")));
    camGo->AddComponent<CameraRectFixedByBanner>();
    auto* bloom = camGo->AddComponent<Bloom>();
    bloom->threshold = 0.55f;
    bloom->intensity = 0.9f;
    return cam;
}

// Every boot scene holds the composition's holder (MakeHolder): the first one (in "Loading")
// creates the shared objects inactive and keeps them; later ones stay inert. A scene opened on
// its own still gets them.

// ---------------------------------------------------------------------------------------------
// "Loading"

// The loading screen is on screen before the game's assets are: it is made of the small boot
// atlas alone, and the other atlases are read on worker threads as it starts. Behind it each
// frame brings in one of them (uploaded on the main thread, which holds the device), then the
// holder of the shared objects, which finds its art loaded; the percentage counts these steps.
// Glyphs the loading screen shows: its text at every percentage.
std::u32string LoadingGlyphs() {
    return DecodeUtf8(Loading::LoadingText(0.0f) + "0123456789%" + Loading::kReadyText);
}

std::vector<std::string> AtlasesToLoad() {
    std::vector<std::string> atlases = Library::AtlasNames(false);
    std::erase(atlases, "boot");  // the loading screen's own, read as it is built
    return atlases;
}

class BootLoad {
  public:
    static void Begin() {
        BeginLoading();
        atlases_ = static_cast<int>(AtlasesToLoad().size());
        // each atlas, the glyphs, the holder
        steps_ = atlases_ + 2;
        done_ = 0;
        Loading::loadWork = [] { return Step(); };
    }

  private:
    static float Step() {
        if (done_ < atlases_) {
            if (Sprites::PreloadStep() >= 1.0f)
                done_ = atlases_;  // no atlas left to wait for
            else
                ++done_;
        } else if (done_ == atlases_) {
            if (Font* f = Font::Default()) f->AdoptPrerendered();
            ++done_;
        } else if (done_ == atlases_ + 1) {
            MakeHolder();
            ++done_;
        }
        return static_cast<float>(done_) / static_cast<float>(steps_);
    }
    static inline int atlases_ = 0, steps_ = 1, done_ = 0;
};

void BuildLoading() {
    BootLoad::Begin();
    GameObject* camGo = Make("Main Camera", {0, 0, -10});
    BootCamera(camGo, 4.0f);

    GameObject* glow = Make("Glow", {0, 0, 1});
    Picture(*glow, Library::Art("boot/glow"), Color(0.2f, 0.75f, 1.0f, 0.35f), 5)
        ->SetSharedMaterial(Material::Create("Particles/Additive"));
    glow->transform()->SetLocalScale({4.5f, 1.6f, 1});
    GameObject* line = Make("Line", {0, -0.32f, 0});
    Sprite* lineArt = Library::Art("boot/title_line");
    Picture(*line, lineArt, Color(kNeonCyan.r, kNeonCyan.g, kNeonCyan.b, 0.7f), 10);
    FitTo(*line, lineArt, 2.4f, 0.035f);

    GameObject* go = Make("Loading", {0, 0.02f, 0});
    auto* text = go->AddComponent<TextMesh>();
    text->text = Loading::LoadingText(0.0f);
    text->anchor = TextAnchor::MiddleCenter;
    text->alignment = TextAlignment::Center;
    text->fontSize = 64;
    text->characterSize = 0.034f;
    text->color = kNeonCyan;
    text->sortingOrder = 20;

    // The cover: opaque over the whole view (any screen shape) for the scene's first frame.
    GameObject* maskGo = Make("Mask", {0, 0, -1});
    auto* mask = Picture(*maskGo, Sprites::WhiteSquare(), Color(0, 0, 0, 1), 200);
    maskGo->transform()->SetLocalScale({40, 40, 1});
    mask->SetEnabled(false);  // the loading screen switches it on as it wakes

    auto* loading = go->AddComponent<Loading>();
    loading->text = text;
    loading->mask = mask;
    // Once the cover lifts, the screen dims towards the black the logo rises out of.
    loading->fade = ViewFade(camGo->transform(), "Fade", 5.0f, 40.0f, 0.0f, 1.0f, 0.35f, 150);
}

// ---------------------------------------------------------------------------------------------
// "Logo"

void BuildLogo() {
    MakeHolder();
    GameObject* camGo = Make("LogoCamera", {0, 0, -10});
    auto* logo = camGo->AddComponent<Logo>();
    logo->startOrthographic = 6.0f;
    logo->endOrthographic = 4.0f;
    Camera* cam = BootCamera(camGo, logo->startOrthographic);
    logo->cam = cam;

    auto* developer = camGo->AddComponent<AudioSource>();
    developer->playOnAwake = false;
    developer->loop = false;
    developer->SetClip(Library::Sfx("logo"));
    if (auto g = Library::Mixer()->FindMatchingGroups("Sfx"); !g.empty())
        developer->outputAudioMixerGroup = g.front();
    logo->developer = developer;

    // The picture is authored at ten times the size the logo's screen scale multiplies: 0.15
    // of it gives three units across on a 9:16 screen.
    GameObject* holder = Make("LogoHolder", {0, 0.1f, 0});
    holder->transform()->SetLocalScale({10, 10, 1});
    GameObject* lomo = Make("Lomo", {}, holder->transform());
    logo->lomo = Picture(*lomo, Library::Art("logo/quokil_logo"), Color::white(), 20);
    lomo->transform()->SetLocalScale({Logo::LogoScale(1.0f), Logo::LogoScale(1.0f), 1});

    GameObject* glow = Make("Glow", {0, 0.1f, 1});
    Picture(*glow, Library::Art("gameplay/glow"), Color(0.2f, 0.8f, 1.0f, 0.3f), 5)
        ->SetSharedMaterial(Material::Create("Particles/Additive"));
    glow->transform()->SetLocalScale({7.0f, 3.6f, 1});
    GameObject* ring = Make("Ring", {0, 0.1f, 0.5f});
    Picture(*ring, Library::Art("gameplay/ring_dashed"),
            Color(kNeonCyan.r, kNeonCyan.g, kNeonCyan.b, 0.18f), 8);
    ring->transform()->SetLocalScale({4.4f, 4.4f, 1});
    ring->AddComponent<Rotate>()->v = -14.0f;

    GameObject* dust = Make("Dust", {0, -4.5f, 0.5f});
    Dust(*dust, 7.0f, 10.0f, Color(0.5f, 0.95f, 1.0f, 0.55f));

    logo->fadeIn = ViewFade(camGo->transform(), "FadeIn", 5.0f, 40.0f, 1.0f, 0.0f, 0.6f, 150);
    // Black by the end of the 0.5 s wait behind it and still black when the title takes over:
    // the alpha runs past 1 (the colour buffer clamps it) and the particle outlives the wait.
    logo->fadeOut = ViewFade(camGo->transform(), "FadeOut", 5.0f, 40.0f, 0.0f, 1.25f, 0.6f, 151);
}

// ---------------------------------------------------------------------------------------------
// "Credits"

// A credits scene opened on its own (no title before it) still needs the shared players and the
// colour cycle running, as the title leaves them.
class CreditsDirectStart : public Component {
  public:
    void Awake() override {
        AssetHolder* holder = AssetHolder::instance;
        if (!holder) return;
        const bool asleep = Music::player && !Music::player->gameObject()->activeSelf();
        if (asleep) holder->AwakeContoller();
        if (Music::player) Music::player->SetEnabled(true);
        if (Sfx::player) Sfx::player->SetEnabled(true);
        ColorChanger* cc = ColorChanger::instance();
        if (!cc) return;
        cc->SetEnabled(true);
        // No theme has tinted the background yet: take the current song's, as the title would.
        if (asleep) {
            const nlohmann::json& theme = ThemeData(Music::player->que);
            cc->backgroundColorFrom = ColorOf(theme.value("backgroundColorFrom", nlohmann::json()),
                                              cc->backgroundColorFrom);
            cc->backgroundColorTo =
                ColorOf(theme.value("backgroundColorTo", nlohmann::json()), cc->backgroundColorTo);
        }
    }

  private:
    static Color ColorOf(const nlohmann::json& j, Color fallback) {
        if (!j.is_array() || j.size() < 3 || !j[0].is_number() || !j[1].is_number() ||
            !j[2].is_number())
            return fallback;
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                j.size() > 3 && j[3].is_number() ? j[3].get<float>() : 1.0f};
    }
};

// The narrow lens keeps 8 units of height in view; on a screen narrower than 9:16 it widens so
// that the pages' 4.5 units of width still fit. Both credits cameras share it.
class CreditsLens : public Component {
  public:
    Ref<Camera> icons;

    static float FieldOfView(float aspect) {
        const float halfHeight = std::max(4.0f, aspect > 0.0f ? 2.25f / aspect : 4.0f);
        return 2.0f * std::atan(halfHeight / -CreditsPageController::kRestZ) * Mathf::Rad2Deg;
    }
    void LateUpdate() override {
        auto* cam = GetComponent<Camera>();
        if (!cam) return;
        cam->fieldOfView = FieldOfView(cam->aspect());
        if (icons) icons->fieldOfView = cam->fieldOfView;
    }
};

// The credits camera sits far back on a narrow lens (see CreditsLens), so that the pulse's
// push along z reads as a zoom; the pages lie on z = 0, 445 units ahead.
constexpr float kCreditsDistance = -CreditsPageController::kRestZ;

// Lines are laid out from this height down, inside the band clear of the back button.
constexpr float kPageTop = 3.1f;
constexpr float kPageBottom = -3.7f;

struct Style {
    const char* name;
    float em, height;
    ColorType color;
    Color tint;
};

constexpr Color kLinkTint{0.62f, 0.92f, 1.0f, 1.0f};

const Style kStyles[] = {
    {"title", 0.62f, 0.9f, ColorType::COLORA, Color::white()},
    {"heading", 0.2f, 0.46f, ColorType::COLORA, Color::white()},
    {"line", 0.18f, 0.28f, ColorType::NONE, Color(0.92f, 0.92f, 0.96f, 1)},
    {"small", 0.15f, 0.27f, ColorType::NONE, Color(0.7f, 0.72f, 0.8f, 1)},
    {"hint", 0.13f, 0.34f, ColorType::NONE, Color(0.6f, 0.62f, 0.7f, 0.8f)},
    {"gap", 0.0f, 0.18f, ColorType::NONE, Color::white()},
    {"icon", 0.0f, 0.15f, ColorType::NONE, Color::white()},
    {"songs", 0.0f, 0.0f, ColorType::NONE, Color::white()},
};
// The songs' rows share one height, 0.58 a row for nine songs: more songs sit closer, so the
// page keeps its length.
constexpr float kSongRow = 5.22f / static_cast<float>(game::kSongCount);

const Style* FindStyle(const std::string& name) {
    for (const Style& s : kStyles)
        if (name == s.name) return &s;
    return nullptr;
}

float ItemHeight(const CreditsItem& item) {
    const Style* s = FindStyle(item.style);
    if (!s) return 0.0f;
    if (item.style == "icon") return item.height + s->height;
    if (item.style == "songs") {
        int n = 0;
        for (const SongInfo& song : Library::Songs()) n += game::IsSongNumber(song.number);
        return kSongRow * static_cast<float>(n);
    }
    return s->height;
}

// Moves a line's text to start at its position, and its touch area with it.
void AlignLeft(CreditsText* line) {
    TextMesh* mesh = line->text;
    if (!mesh) return;
    mesh->anchor = TextAnchor::MiddleLeft;
    mesh->alignment = TextAlignment::Left;
    auto* box = line->GetComponent<BoxCollider2D>();
    if (!box) return;
    auto [lo, hi] = mesh->localBounds();
    Vector2 size = hi - lo;
    if (size.x <= 0.0f || size.y <= 0.0f) {
        size = box->size;
        lo = {0.0f, -size.y * 0.5f};
    }
    box->size = size;
    box->offset = lo + size * 0.5f;
}

CreditsText* Line(Transform* page, const CreditsLine& line, Vector3 at, float em, Color tint,
                  int order = 20) {
    CreditsText* credits = CreditsText::Create(page, line, at, em / 1.6f);
    if (TextMesh* mesh = credits->text) {
        mesh->color = tint;
        mesh->sortingOrder = order;
    }
    return credits;
}

GameObject* Icon(Transform* page, Sprite* sprite, Vector3 at, float height) {
    GameObject* go = Make("Icon", at, page);
    Picture(*go, sprite, Color::white(), 10);
    const Vector2 size = sprite ? sprite->size() : Vector2{1, 1};
    const float k = height / std::max(size.y, 1e-3f);
    go->transform()->SetLocalScale({k, k, 1});
    go->layer = kCreditsIconLayer;
    return go;
}

void BuildSongRows(Transform* page, float top) {
    float y = top;
    for (const SongInfo& song : Library::Songs()) {
        if (!game::IsSongNumber(song.number)) continue;
        const float mid = y - kSongRow * 0.5f;
        Icon(page, Library::Art("covers/cover_" + song.id), {-1.62f, mid, 0}, 0.48f);
        AlignLeft(Line(page, {song.title, CreditsText::kNoUrl, ColorType::NONE},
                       {-1.22f, mid + 0.1f, 0}, 0.19f, Color(0.95f, 0.95f, 1.0f, 1)));
        AlignLeft(Line(page, {song.creator, CreditsText::kNoUrl, ColorType::NONE},
                       {-1.22f, mid - 0.14f, 0}, 0.13f, Color(0.62f, 0.65f, 0.75f, 1)));
        y -= kSongRow;
    }
}

void BuildPage(Transform* page, const std::vector<CreditsItem>& items, int number) {
    float total = 0.0f;
    for (const CreditsItem& item : items) total += ItemHeight(item);
    const float room = kPageTop - kPageBottom;
    if (total > room)
        Debug::LogWarning("Credits page " + std::to_string(number + 1) +
                          " is taller than the view (" + std::to_string(total) + " of " +
                          std::to_string(room) + " units): its end is cut off");
    float y = kPageTop - std::max(0.0f, room - total) * 0.5f;
    for (const CreditsItem& item : items) {
        const Style* s = FindStyle(item.style);
        const float h = ItemHeight(item);
        const float mid = y - h * 0.5f;
        if (item.style == "icon") {
            Icon(page, Library::Art(item.art), {0, mid, 0}, item.height);
        } else if (item.style == "songs") {
            BuildSongRows(page, y);
        } else if (s && s->em > 0.0f) {
            CreditsLine line = item.line;
            if (!item.colorGiven) line.color = s->color;
            const bool link = CreditsText::HasUrl(line.url);
            Line(page, line, {0, mid, 0}, s->em,
                 link && line.color == ColorType::NONE ? kLinkTint : s->tint);
        }
        y -= h;
    }
}

// A faint neon grid behind both pages, a little deeper than the lines, so that it slides a
// touch slower than they do when a page is swiped. Tinted by the colour cycle's colour B.
void BuildCreditsBackdrop() {
    constexpr float kCell = 1.5f;
    Sprite* cell = Library::Art("backdrop/bg_grid");
    GameObject* root = Make("Backdrop", {0, 0, 20});
    for (float x = -4.5f; x <= CreditsPageController::kPageWidth + 4.5f; x += kCell)
        for (float y = -6.0f; y <= 6.0f; y += kCell) {
            GameObject* go = Make("Cell", {x, y, 0}, root->transform());
            Picture(*go, cell, Color(0.5f, 0.5f, 0.6f, 0.22f), -80);
            FitTo(*go, cell, kCell, kCell);
            auto* tint = go->AddComponent<SpriteAmbientColor>();
            tint->colorSource = SpriteAmbientColor::ColorSource::colorB;
            tint->multColor = 0.7f;
            tint->addColor = 0.05f;
        }
}

void BuildCredits() {
    MakeHolder();
    Make("DirectStart")->AddComponent<CreditsDirectStart>();

    const int iconMask = 1 << kCreditsIconLayer;
    GameObject* camGo = Make("CreditsCamera", {0, 0, CreditsPageController::kRestZ});
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = false;
    cam->fieldOfView = CreditsLens::FieldOfView(9.0f / 16.0f);
    cam->nearClipPlane = 1.0f;
    cam->farClipPlane = 1000.0f;
    cam->backgroundColor = CreditsPageController::bgColor;
    cam->cullingMask = ~((1u << static_cast<uint32_t>(LayerMask::NameToLayer("UI"))) | iconMask);
    camGo->AddComponent<CameraRectFixedByBanner>();
    auto* bloom = camGo->AddComponent<Bloom>();
    bloom->threshold = 0.55f;
    bloom->intensity = 0.9f;

    GameObject* iconGo = Make("CreditsIconCamera", {}, camGo->transform());
    auto* iconCam = iconGo->AddComponent<Camera>();
    iconCam->orthographic = false;
    iconCam->fieldOfView = cam->fieldOfView;
    iconCam->nearClipPlane = cam->nearClipPlane;
    iconCam->farClipPlane = cam->farClipPlane;
    iconCam->clearFlags = CameraClearFlags::Depth;
    iconCam->depth = 0.5f;  // after the main camera and its bloom, before the UI
    iconCam->cullingMask = iconMask;

    camGo->AddComponent<CreditsLens>()->icons = iconCam;

    auto* page = camGo->AddComponent<CreditsPageController>();
    page->creditCam = cam;
    page->creditIconCam = iconCam;
    page->boomStrengh = 10.0f;
    // Leaving: black closes over the view just in front of the pages, full by the end of the
    // 0.36 s before the title appears (the alpha runs past 1; the colour buffer clamps it).
    page->fadeToFull = ViewFade(camGo->transform(), "FadeToFull", kCreditsDistance - 5.0f, 40.0f,
                                0.0f, 1.25f, 0.45f, 300);

    GameObject* pages = Make("Pages");
    const CreditsPages& credits = LoadCredits();
    for (size_t i = 0; i < credits.pages.size(); ++i) {
        const float x = CreditsPageController::kPageWidth * static_cast<float>(i);
        GameObject* root = Make("Page" + std::to_string(i + 1), {x, 0, 0}, pages->transform());
        BuildPage(root->transform(), credits.pages[i], static_cast<int>(i));
    }
    BuildCreditsBackdrop();
    GameObject* dust = Make("Dust", {CreditsPageController::kPageWidth * 0.5f, -4.6f, 0.5f});
    Dust(*dust, 14.0f, 14.0f, Color(0.5f, 0.9f, 1.0f, 0.45f));
}

// ---------------------------------------------------------------------------------------------
// The credits data

CreditsItem TextItem(const std::string& style, const std::string& text, ColorType color) {
    CreditsItem item;
    item.style = style;
    item.line = {text, CreditsText::kNoUrl, color};
    item.colorGiven = true;
    return item;
}

CreditsPages FallbackCredits() {
    CreditsPages c;
    CreditsItem logo;
    logo.style = "icon";
    logo.art = "logo/quokil_logo";
    logo.height = 1.0f;
    c.pages.push_back({TextItem("title", "PULSEHOP", ColorType::COLORA), logo});
    CreditsItem songs;
    songs.style = "songs";
    c.pages.push_back({TextItem("heading", "MUSIC", ColorType::COLORA), songs});
    return c;
}

bool IsWebAddress(const std::string& url) {
    auto starts = [&](const char* p) {
        const std::string_view prefix(p);
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("https://") || starts("http://");
}

}  // namespace

CreditsPages ParseCredits(const std::string& text, const std::string& source) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_object() || !j.contains("pages") || !j["pages"].is_array())
        throw std::runtime_error("no \"pages\" list");

    CreditsPages out;
    const auto& pages = j["pages"];
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string where = source + ": credits page " + std::to_string(p + 1);
        if (p >= 2) {
            Debug::LogWarning(where + " is left out: the credits have two pages");
            continue;
        }
        std::vector<CreditsItem> items;
        const nlohmann::json* list =
            pages[p].is_object() && pages[p].contains("items") ? &pages[p]["items"] : nullptr;
        if (!list || !list->is_array()) {
            Debug::LogWarning(where + " has no \"items\" list; it stays empty");
            out.pages.push_back(items);
            continue;
        }
        for (size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json& e = (*list)[i];
            const std::string at = where + ", entry " + std::to_string(i + 1);
            if (!e.is_object() || !e.contains("style") || !e["style"].is_string()) {
                Debug::LogWarning(at + " has no style; skipped");
                continue;
            }
            CreditsItem item;
            item.style = e["style"].get<std::string>();
            if (!FindStyle(item.style)) {
                Debug::LogWarning(at + ": unknown style \"" + item.style + "\"; skipped");
                continue;
            }
            auto str = [&](const char* key) {
                return e.contains(key) && e[key].is_string() ? e[key].get<std::string>()
                                                             : std::string();
            };
            item.line.text = str("text");
            const std::string url = str("url");
            if (!url.empty() && !IsWebAddress(url)) {
                Debug::LogWarning(at + ": \"" + url +
                                  "\" is not an http or https address; the line opens nothing");
            } else if (!url.empty()) {
                item.line.url = url;
            }
            if (e.contains("color")) {
                const std::string mode = str("color");
                item.colorGiven = true;
                if (mode == "none")
                    item.line.color = ColorType::NONE;
                else if (mode == "background")
                    item.line.color = ColorType::BACKGROUND;
                else if (mode == "colorA")
                    item.line.color = ColorType::COLORA;
                else {
                    item.colorGiven = false;
                    Debug::LogWarning(at + ": unknown colour mode \"" + mode +
                                      "\"; the style's is used");
                }
            }
            if (item.style == "icon") {
                item.art = str("art");
                item.height = e.contains("height") && e["height"].is_number()
                                  ? e["height"].get<float>()
                                  : 1.0f;
                if (item.art.empty() || !(item.height > 0.0f && item.height < 8.0f)) {
                    Debug::LogWarning(
                        at + ": an icon needs \"art\" and a height between 0 and 8; skipped");
                    continue;
                }
            } else if (FindStyle(item.style)->em > 0.0f && item.line.text.empty()) {
                Debug::LogWarning(at + " has no text; skipped");
                continue;
            }
            items.push_back(std::move(item));
        }
        out.pages.push_back(std::move(items));
    }
    if (out.pages.empty()) throw std::runtime_error("the \"pages\" list is empty");
    // The second page is where the swipe lands: never leave it missing.
    if (out.pages.size() < 2) out.pages.push_back(FallbackCredits().pages[1]);
    return out;
}

const CreditsPages& LoadCredits() {
    static const CreditsPages pages = [] {
        const std::string path = Assets::Path("data/credits.json");
        std::ifstream in(path);
        if (!in) {
            Debug::LogError("No credits file at " + path +
                            "; the credits show the title and the songs only");
            return FallbackCredits();
        }
        std::stringstream text;
        text << in.rdbuf();
        try {
            return ParseCredits(text.str(), path);
        } catch (const std::exception& e) {
            Debug::LogError("The credits file " + path + " is damaged (" + e.what() +
                            "); the credits show the title and the songs only");
            return FallbackCredits();
        }
    }();
    return pages;
}

void BuildCreditsScreen(Transform* uiRoot) {
    // Drawn at the UI template's scale: its screens are laid out for a 4.5 by 8 unit view.
    constexpr float kScreenScale = 1.25f;
    GameObject* screen = Make("Credits", {0, 0, 10}, uiRoot);
    screen->transform()->SetLocalScale({kScreenScale, kScreenScale, 1});
    screen->AddComponent<UITypeTag>()->state = UIType::Credits;
    GameObject* page = Make("Page0", {}, screen->transform());
    page->AddComponent<UILayerTag>()->layer = 0;

    GameObject* go = Make("Back", {-1.75f, 3.45f, 0}, page->transform());
    Sprite* art = Library::Art("ui/button_back");
    Picture(*go, art, Color::white(), 10);
    go->transform()->SetLocalScale({0.45f, 0.45f, 1});
    auto* box = go->AddComponent<BoxCollider2D>();
    box->size = {1.0f, 1.0f};
    box->isTrigger = true;
    auto* back = go->AddComponent<CreditsBackButton>();
    back->pressedSfx = {Library::Sfx("button_press_0"), Library::Sfx("button_press_1")};
    back->pressSFX = Library::Sfx("button_release_0");
    SetLayerRecursive(screen, LayerMask::NameToLayer("UI"));
}

void BeginLoading() {
    Sprites::Preload(AtlasesToLoad());
    // Glyphs only for a device that draws them (a run without drawing never lays text out).
    const RenderDevice* d = RenderContext::device();
    if (!d || std::string_view(d->name()) == "null") return;
    if (Font* f = Font::Default()) {
        // The loading screen's own first: its first frame waits for them.
        f->Prerender(LoadingGlyphs());
        f->Prerender(DecodeUtf8(Localisation::AllTexts()));
    }
}

void RegisterBootScenes() {
    if (LayerMask::LayerToName(kCreditsIconLayer).empty())
        LayerMask::SetLayerName(kCreditsIconLayer, kCreditsIconLayerName);
    RegisterScene(game::kLoadingScene, BuildLoading);
    RegisterScene(game::kLogoScene, BuildLogo);
    RegisterScene(game::kCreditsScene, BuildCredits);
}

}  // namespace content
