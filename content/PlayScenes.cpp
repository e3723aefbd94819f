// The play scenes, one per song of the song table, each with its song's theme.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/DataFiles.h"
#include "content/DirectStart.h"
#include "content/Library.h"
#include "content/SceneParts.h"
#include "game/gameplay/Crusher.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/TextController.h"
#include "game/gameplay/Tuning.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyManager.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/CameraShake.h"
#include "game/visual/ChildToScroll.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/FakeParallax.h"
#include "game/visual/GameQualitySetting.h"
#include "game/visual/InvertController.h"
#include "game/visual/LookAt.h"
#include "game/visual/PostEffectManager.h"
#include "game/visual/ScrollParallex.h"
#include "game/visual/SlowMotionVeil.h"
#include "game/visual/TextOutline.h"
#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "utility/motion/SineMovements.h"

namespace content {

using namespace platform;
using namespace game;

namespace {

// Builds the play scenes in code, one for each song number. RegisterPlayScenes stores a builder
// per song; when it runs, BuildPlayScene looks up the song's theme entry and makes the camera,
// asset holder, theme, walls, decoration, crusher, controllers and score. The theme table is read
// from disk once, on first use, and a key the entry lacks takes the default written beside it, so
// a song with no entry still gets a full scene. The parts are joined by pointers set during
// building, by tags and by materials requested by name. RegisterAll is the entry point that
// registers this and the rest of the content.
const nlohmann::json& Themes() {
    // The lambda runs on the first call only, so the file is read and its problems are logged
    // once, however many scenes are built. A changed file is not picked up until the app restarts.
    static const nlohmann::json themes = [] {
        const std::string path = Assets::Path("data/themes.json");
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Debug::LogError("No theme table at " + path + "; songs use the plain theme");
            // An empty array makes the search in ThemeData find nothing, which leads each song to
            // the defaults instead of stopping the scene from loading.
            return nlohmann::json::array();
        }
        // The extra parentheses around the first iterator are needed: without them the line could
        // be parsed as a function declaration instead of a string filled from the stream.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        Problems problems;
        nlohmann::json j = ReadThemeTable(text, path, problems);
        // Anything but an array means the table as a whole could not be used, and the first
        // problem is logged as the reason. Problems reported alongside an array are only warnings,
        // and the array is used as returned.
        if (!j.is_array()) {
            Debug::LogError(problems.front() + "; songs use the plain theme");
            return nlohmann::json::array();
        }
        for (const std::string& p : problems) Debug::LogWarning(p);
        return j;
    }();
    return themes;
}

// Takes [r, g, b] or [r, g, b, a]. [1, 0.5, 0] becomes opaque orange, since a missing fourth value
// means alpha 1; [1, 0.5] is too short and gives the whole fallback, never a mix of the two. A
// null, which callers pass for an absent key, also gives the fallback. The elements must be
// numbers, because get<float> throws on a string.
Color ColorOf(const nlohmann::json& j, Color fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
            j.size() > 3 ? j[3].get<float>() : 1.0f};
}

// The parent is attached before the position is set, so `pos` is read in the parent's space; for a
// root object it is the world position.
GameObject* Make(const std::string& name, Vector3 pos = {}, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(pos);
    return go;
}

}  // namespace

// The flag is read before the new holder exists. Sounds are prefetched only while no holder has
// been initialized, so later scenes do not ask for them again.
void MakeHolder() {
    if (!AssetHolder::isInitialized) Library::PrefetchSounds();
    Make("AssetHolder")->AddComponent<AssetHolder>();
}

// Sets up only what a main camera needs in general; BuildCamera adds the play scene's effects and
// overlays on top. The caller places the object.
void MakeMainCamera(GameObject& go) {
    GameObject* camGo = &go;
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    // Half the view's height: 4 gives a view 8 units tall, which spans y 0 to 8 when the camera
    // stands at y 4.
    cam->orthographicSize = 4.0f;
    cam->backgroundColor = Color(0, 0, 0, 1);
    // Draws each layer except UI, by clearing that layer's bit. If UI were layer 5, the mask would
    // be ~0x20, or 0xFFFFFFDF. The layer must have been named by then, as the shift needs an index
    // from 0 to 31.
    cam->cullingMask = ~(1u << static_cast<uint32_t>(LayerMask::NameToLayer("UI")));
    camGo->AddComponent<CameraRectFixedByBanner>();
    camGo->AddComponent<CameraShake>();
}

// Returns a reference into the table, or to a static empty object when no entry matches, so
// callers may keep it for as long as the program runs. With two entries for one song the first
// wins, and an entry without "song" counts as song 0.
const nlohmann::json& ThemeData(int song) {
    static const nlohmann::json none = nlohmann::json::object();
    for (const auto& t : Themes())
        if (t.value("song", 0) == song) return t;
    return none;
}

namespace {

// The camera stands at z -10 looking at the playfield, and its overlays hang under it so that they
// move with it. The returned object is needed later, when BuildPlayScene moves the camera under
// the level.
GameObject* BuildCamera(const nlohmann::json& theme) {
    GameObject* camGo = Make("Main Camera", {0, 4, -10});
    MakeMainCamera(*camGo);
    auto* bloom = camGo->AddComponent<Bloom>();
    // An absent "bloom" block becomes an empty object, so both reads below take their defaults.
    // BuildTheme reads the same two keys for the PostEffectManager; keep the defaults equal in
    // both places.
    const nlohmann::json b = theme.value("bloom", nlohmann::json::object());
    bloom->threshold = b.value("threshold", 0.5f);
    bloom->intensity = b.value("intensity", 1.0f);
    // Added but switched off, so the scene opens sharp.
    camGo->AddComponent<Blur>()->SetEnabled(false);
    // The inversion overlay: a quad over the whole view whose strength the inverter drives.
    GameObject* overlay = Make("InvertOverlay", {0, 0, 1}, camGo->transform());
    // 12 by 20 units against a view of 4.5 by 8, which leaves 3.75 units to spare at each side and
    // 6 above and below.
    overlay->transform()->SetLocalScale({12, 20, 1});
    auto* mr = overlay->AddComponent<MeshRenderer>();
    overlay->AddComponent<MeshFilter>()->mesh = Mesh::Quad(1, 1);
    // The renderer and the InvertController must hold this same material: the controller's changes
    // reach the screen only through the one the quad draws with.
    MaterialRef invert = Material::Create("Hidden/Invert");
    mr->SetSharedMaterial(invert);
    // Above the other sprites of the scene, so that they are inverted, but below the score at 110.
    mr->sortingOrder = 100;
    camGo->AddComponent<InvertController>()->InvertMaterial = invert;
    // The stomp's veil: over the backdrop and its glow columns, under the platforms and the
    // avatar.
    GameObject* veilGo = Make("SlowMotionVeil", {0, 0, 2}, camGo->transform());
    veilGo->transform()->SetLocalScale({12, 20, 1});
    auto* veil = veilGo->AddComponent<SpriteRenderer>();
    veil->sprite = Sprites::WhiteSquare();
    // Alpha 0 keeps the veil invisible until something raises it; the colour is a near-black blue.
    veil->color = Color(0.0f, 0.01f, 0.04f, 0.0f);
    // Over the far rings (-40), glow columns (-30), combo bars (-10 and -9) and start ring (-5),
    // and under the avatar (10).
    veil->sortingOrder = -1;
    camGo->AddComponent<SlowMotionVeil>()->veil = veil;
    return camGo;
}

}  // namespace

// Turns one theme entry into a root object with the post effect settings, the ThemeManager and the
// decorations. Every key is optional, so an empty object gives the plain theme. BuildPlayScene
// does not keep the returned root.
GameObject* BuildTheme(int song, const nlohmann::json& t) {
    GameObject* root = Make("Theme " + std::to_string(song));
    auto* pem = root->AddComponent<PostEffectManager>();
    const nlohmann::json b = t.value("bloom", nlohmann::json::object());
    pem->threshold = b.value("threshold", 0.5f);
    pem->intensity = b.value("intensity", 1.0f);
    pem->blurSize = b.value("blurSize", 2.0f);
    pem->iterations = b.value("iterations", 1);
    // Only the exact word "screen" selects 0. Any other word, a misspelt one included, selects 1,
    // the same as the default "add".
    pem->blendMode = b.value("blendMode", std::string("add")) == "screen" ? 0 : 1;

    auto* theme = root->AddComponent<ThemeManager>();
    theme->music = Library::Song(song);
    theme->colorAngle = t.value("colorAngle", 0.0f);
    theme->v = t.value("v", 9.0f);
    theme->colorMinLength = t.value("colorMinLength", 0.2f);
    theme->colorMaxLength = t.value("colorMaxLength", 0.8f);
    // The default passed here is a null value, which ColorOf turns into the colour given as its
    // fallback: black for the start of the range, white for its end.
    theme->backgroundColorFrom =
        ColorOf(t.value("backgroundColorFrom", nlohmann::json()), Color(0, 0, 0, 1));
    theme->backgroundColorTo =
        ColorOf(t.value("backgroundColorTo", nlohmann::json()), Color(1, 1, 1, 1));
    theme->backgroundColorRatio = t.value("backgroundColorRatio", 0.1f);
    theme->bloomRate = t.value("bloomRate", 1.0f);
    theme->glowDownAlpha = t.value("glowDownAlpha", 0.4f);
    theme->glowUpAlpha = t.value("glowUpAlpha", 0.6f);
    theme->audioEffectAlpha = t.value("audioEffectAlpha", 0.5f);
    theme->spectrumRatio = t.value("spectrumRatio", 1.0f);
    theme->smoothRatio = t.value("smoothRatio", 1.0f);
    theme->alphaColor = ColorOf(t.value("alphaColor", nlohmann::json()), Color(1, 1, 1, 0.35f));
    // These names also appear in the groups of the ColorChanger prefab. Renaming one here alone
    // would leave the object drawing with a material the changer does not recolour.
    theme->visualizerMaterial = Library::Shared("bars");
    theme->glowA = Library::Shared("glowA", "Particles/Additive");
    theme->glowB = Library::Shared("glowB", "Particles/Additive");

    // Decorations that follow the avatar: a trail, a particle haze and a glow sprite.
    GameObject* trailGo = Make("Trail", {}, root->transform());
    auto* trail = trailGo->AddComponent<TrailRenderer>();
    // Over 0.35 seconds the trail narrows from 0.45 to nothing while its alpha falls from 0.5 to
    // 0, so its tail has no hard end.
    trail->time = 0.35f;
    trail->startWidth = 0.45f;
    trail->endWidth = 0.0f;
    trail->startColor = Color(1, 1, 1, 0.5f);
    trail->endColor = Color(1, 1, 1, 0);
    GameObject* haze = Make("Haze", {}, root->transform());
    auto* ps = haze->AddComponent<ParticleSystem>();
    ps->sprite = Library::SoftParticle();
    ps->main.startLifetime = MinMaxCurve(0.6f, 1.2f);
    ps->main.startSpeed = MinMaxCurve(0.2f, 0.8f);
    ps->main.startSize = MinMaxCurve(0.15f, 0.4f);
    ps->main.startColor = MinMaxGradient(Color(1, 1, 1, 0.5f));
    // World space leaves each particle where it was born while the emitter moves on. In local
    // space the whole haze would move rigidly with the avatar.
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // With lifetimes of 0.6 to 1.2 seconds, 16 a second keeps about 14 particles alive.
    ps->emission.rateOverTime = MinMaxCurve(16.0f);
    ps->shape.shapeType = ParticleSystemShapeType::Circle;
    ps->shape.radius = 0.3f;
    ps->colorOverLifetime.enabled = true;
    // Fades each particle to clear by the end of its life, so that none vanishes abruptly.
    ps->colorOverLifetime.end = Color(1, 1, 1, 0);
    GameObject* glow = Make("Glow", {0, 0, 0.5f}, root->transform());
    auto* gs = glow->AddComponent<SpriteRenderer>();
    gs->sprite = Library::Art("gameplay/glow");
    gs->SetSharedMaterial(Library::Shared("glowB", "Particles/Additive"));
    glow->transform()->SetLocalScale({3, 3, 1});
    // Over the platforms but under the avatar at 10, so the glow surrounds the avatar without
    // washing over it.
    gs->sortingOrder = 5;

    GameObject* stomp = Make("StompPar", {}, root->transform());
    auto* sp = stomp->AddComponent<ParticleSystem>();
    sp->sprite = Library::SoftParticle();
    // With looping and play-on-awake both off, nothing shows until the system is played through
    // `stompPar`. Each play then gives one burst of 40 particles at time 0, as the steady rate is
    // zero.
    sp->main.loop = false;
    sp->main.playOnAwake = false;
    sp->main.startLifetime = MinMaxCurve(0.3f, 0.6f);
    sp->main.startSpeed = MinMaxCurve(4.0f, 9.0f);
    sp->main.startSize = MinMaxCurve(0.2f, 0.5f);
    sp->main.simulationSpace = ParticleSystemSimulationSpace::World;
    sp->emission.rateOverTime = MinMaxCurve(0.0f);
    sp->emission.bursts = {ParticleBurst{0.0f, 40}};
    sp->shape.shapeType = ParticleSystemShapeType::Edge;
    sp->shape.radius = 1.0f;
    sp->colorOverLifetime.enabled = true;
    sp->colorOverLifetime.end = Color(1, 1, 1, 0);
    theme->stompPar = sp;

    // The decoration the run controller takes to itself: the background glow columns.
    GameObject* deco = Make("Backdrop", {0, 4, 8});
    // Gives side -1 and then 1, so the columns stand at x -2.4 and 2.4. The view ends at 2.25, so
    // their centres lie just outside it and only the inner part of each glow shows.
    for (int side = -1; side <= 1; side += 2) {
        GameObject* col =
            Make("Column", {2.4f * static_cast<float>(side), 0, 0}, deco->transform());
        auto* sr = col->AddComponent<SpriteRenderer>();
        sr->sprite = Library::Art("gameplay/glow");
        sr->SetSharedMaterial(Library::Shared("glowA", "Particles/Additive"));
        col->transform()->SetLocalScale({1.5f, 14, 1});
        sr->sortingOrder = -30;
    }
    // The backdrop is a root object, not a child of the theme, because it is handed over through
    // this pointer.
    theme->childToGameController = deco;
    return root;
}

namespace {

// Depth for the playfield: a far layer of faint rings and a ring that marks where the run began.
void BuildDecoration() {
    // The far layer drifts down at a third of the playfield's pace and leans a little with the
    // avatar. It wraps every 16 units, so its pattern repeats every 16 units and spans local y
    // -16 to 16: wherever the wrap puts the layer (world y -4 to 12), the view (y 0 to 8) is
    // covered.
    GameObject* far = Make("FarLayer", {0, 0, 9});
    auto* parallax = far->AddComponent<ScrollParallex>();
    parallax->parallex = 0.35f;
    parallax->isWraped = true;
    far->AddComponent<FakeParallax>();
    // A material of its own, shared only by the far rings and the start ring, so recolouring the
    // named glow materials leaves these rings as they are.
    MaterialRef farMat = Material::Create("Particles/Additive");
    const float xs[4] = {-1.3f, 1.5f, -0.4f, 0.9f}, sizes[4] = {1.6f, 1.0f, 2.2f, 1.3f};
    for (int k = -4; k < 4; ++k) {
        // Runs 0 to 3 twice, so rings k and k + 4 share their x and size and stand 16 units apart.
        // For k = -4 the ring is at y -14 and for k = 0 at y 2, both at x -1.3 with size 1.6. This
        // match hides the jump when the layer wraps.
        const int i = (k + 4) % 4;
        GameObject* ring =
            Make("FarRing", {xs[i], 4.0f * static_cast<float>(k) + 2.0f, 0}, far->transform());
        auto* sr = ring->AddComponent<SpriteRenderer>();
        sr->sprite = Library::Art("gameplay/ring");
        sr->SetSharedMaterial(farMat);
        sr->color = Color(1, 1, 1, 0.07f);
        sr->sortingOrder = -40;
        // The art may be missing, and then the ring keeps its default scale and draws nothing.
        if (sr->sprite) {
            // Dividing by the sprite's own width makes the ring the wanted size whatever the art's
            // resolution: a sprite 2 units wide with size 1.6 gets scale 0.8. The lower bound
            // prevents a division by zero.
            const float side = std::max(sr->sprite->size().x, 1e-3f);
            ring->transform()->SetLocalScale({sizes[i] / side, sizes[i] / side, 1});
        }
    }

    // Around the first platform (it stands at y 8): the ring rides down with the platforms,
    // faces a point just behind the view's middle, so that it tilts as it passes, and rocks.
    GameObject* mark = Make("StartRing", {0, 8, 2});
    mark->AddComponent<ChildToScroll>();
    mark->AddComponent<LookAt>()->target = {0, 4, 8};
    // The picture is a child so that two rotations can add up: LookAt turns the parent, while
    // SineMovements rocks the child about its own z axis. On one object they would overwrite each
    // other.
    GameObject* ring = Make("Ring", {}, mark->transform());
    auto* sr = ring->AddComponent<SpriteRenderer>();
    sr->sprite = Library::Art("gameplay/ring_dashed");
    sr->SetSharedMaterial(farMat);
    sr->color = Color(1, 1, 1, 0.3f);
    sr->sortingOrder = -5;
    if (sr->sprite) {
        const float side = std::max(sr->sprite->size().x, 1e-3f);
        ring->transform()->SetLocalScale({2.6f / side, 2.6f / side, 1});
    }
    auto* rock = ring->AddComponent<QuokilGames::SineMovements>();
    rock->movement = QuokilGames::SineMovements::Movement::Rotate;
    rock->direction = QuokilGames::SineMovements::Direction::ZAxis;
    rock->Period = 4.0f;
    rock->Magnitude = 25.0f;
}

// Assembles the whole scene for one song. The objects tagged "MainCamera", "Scroll" and "Wall" are
// meant to be found by tag, so those strings must stay in step with the code that looks them up.
void BuildPlayScene(int song) {
    const nlohmann::json& theme = ThemeData(song);

    GameObject* camGo = BuildCamera(theme);
    MakeHolder();
    Make("DirectStart")->AddComponent<DirectStart>();
    BuildTheme(song, theme);

    GameObject* scroll = Make("Scroll");
    scroll->tag = "Scroll";

    // Walls just outside the view's edges, and their glow.
    constexpr float kWallWidth = 1.0f;
    // Puts the centre half a width beyond the inner edge, so the wall's inner face lies exactly at
    // kWallInnerX. If that were 2.25, the centre would be 2.75 and the wall would cover 2.25 to
    // 3.25.
    constexpr float kWallX = LevelTuning::kWallInnerX + 0.5f * kWallWidth;
    for (int side = -1; side <= 1; side += 2) {
        GameObject* wall =
            Make(side < 0 ? "WallLeft" : "WallRight", {kWallX * static_cast<float>(side), 4, 0});
        wall->tag = "Wall";
        auto* wallBox = wall->AddComponent<BoxCollider2D>();
        // Centred at y 4, the box reaches from y -26 to 34, far beyond the view, so a body thrown
        // high or falling low still meets a wall.
        wallBox->size = {kWallWidth, 60.0f};
        wallBox->friction = 0.0f;  // the avatar slides along the walls
        // The sign is the reverse of the wall's own, which puts the strip on the inner face: local
        // x -0.5 on the right wall, 0.5 on the left.
        GameObject* edge =
            Make("Edge", {-0.5f * kWallWidth * static_cast<float>(side), 0, 0}, wall->transform());
        auto* sr = edge->AddComponent<SpriteRenderer>();
        sr->sprite = Library::Art("gameplay/white_pixel");
        sr->SetSharedMaterial(Library::Shared("walls", "Unlit/Color"));
        edge->transform()->SetLocalScale({0.04f, 60.0f, 1});
    }

    BuildDecoration();

    // The crusher along the bottom edge.
    GameObject* crusherGo = Make("Crusher", {0, 0.2f, 0});
    auto* cs = crusherGo->AddComponent<SpriteRenderer>();
    cs->sprite = Library::Art("gameplay/crusher");
    cs->SetSharedMaterial(Material::Create("Particles/Additive"));
    // Drawn over the avatar (10), so that a caught avatar sinks behind the crusher.
    cs->sortingOrder = 20;
    crusherGo->transform()->SetLocalScale({10, 3, 3});
    auto* hum = crusherGo->AddComponent<AudioSource>();
    hum->SetClip(Library::Sfx("crusher_hum"));
    hum->loop = true;
    // The looping hum stays silent until code starts it.
    hum->playOnAwake = false;
    auto* crusher = crusherGo->AddComponent<Crusher>();

    GameObject* gcGo = Make("GameController");
    auto* gc = gcGo->AddComponent<GameController>();
    gc->crusher = crusher;
    gc->gameoverSfx = Library::Sfx("game_over");
    gc->continueSfx = Library::Sfx("continue");
    GameObject* speed = Make("SpeedLine", {0, 8, 0}, gcGo->transform());
    auto* sl = speed->AddComponent<ParticleSystem>();
    sl->sprite = Library::SoftParticle();
    sl->main.startLifetime = MinMaxCurve(0.25f, 0.4f);
    // Negative speeds send the lines against the shape's emitting direction. They travel from 5
    // units (20 for 0.25 seconds) to 12 units (30 for 0.4 seconds).
    sl->main.startSpeed = MinMaxCurve(-30.0f, -20.0f);
    sl->main.startSize = MinMaxCurve(0.05f, 0.12f);
    sl->main.simulationSpace = ParticleSystemSimulationSpace::World;
    // The lines run on real time: in the slowed stomp they are what shows that time has slowed
    // (on game time they would hang almost still).
    sl->main.useUnscaledTime = true;
    sl->emission.rateOverTime = MinMaxCurve(120.0f);
    sl->shape.shapeType = ParticleSystemShapeType::Edge;
    sl->shape.radius = 2.4f;
    // Starts inactive, so no lines are emitted until the object is switched on; `speedLine` is the
    // handle for that.
    speed->SetActive(false);
    gc->speedLine = sl;

    GameObject* ldGo = Make("LevelDesign");
    auto* ld = ldGo->AddComponent<LevelDesign>();
    // Makes the two layers of the combo bar. The first is the front one, at z 0 and order -9; the
    // second lies just behind at z 0.1 and order -10. The conditional at the end of the loop picks
    // which LevelDesign field receives the renderer.
    for (int i = 0; i < 2; ++i) {
        GameObject* bar = Make(i == 0 ? "ComboBar" : "ComboBarLerp", {0, 0, i == 0 ? 0.0f : 0.1f},
                               ldGo->transform());
        auto* sr = bar->AddComponent<SpriteRenderer>();
        sr->sprite = Library::Art("gameplay/white_pixel");
        sr->sortingOrder = i == 0 ? -9 : -10;
        (i == 0 ? ld->comboBar : ld->comboBarLerp) = sr;
    }
    // The level's colour inverter is the main camera's: the camera hangs under the level so
    // that the level finds it among its children. (Camera::main() cannot be asked here: a
    // camera registers only once enabled, after the scene is built.)
    camGo->transform()->SetParent(ldGo->transform(), true);

    Make("PlayerController")->AddComponent<PlayerController>();

    GameObject* scoreGo = Make("Score", {0, 7, 0});
    auto* text = scoreGo->AddComponent<TextMesh>();
    // Anchored at its middle, the score stays centred on x 0 as it gains digits.
    text->anchor = TextAnchor::MiddleCenter;
    text->alignment = TextAlignment::Center;
    text->characterSize = 0.05f;
    text->fontSize = 64;
    // Over the inversion overlay: inverting the text and its rim would undo the contrast the
    // rim was chosen for.
    text->sortingOrder = 110;
    // The same material goes to the text and to the TextController, and the ColorChanger prefab
    // lists it by this name, so a change made by either shows on the score.
    MaterialRef scoreMat = Library::Shared("score", "Text/SDF");
    text->SetSharedMaterial(scoreMat);
    scoreGo->AddComponent<TextController>()->material = scoreMat;
    scoreGo->AddComponent<TextOutline>();
}

}  // namespace

// Songs count from 1 up to and including kSongCount. The number is captured by value because the
// builder runs after this loop has ended, when a reference would dangle.
void RegisterPlayScenes() {
    for (int song = 1; song <= game::kSongCount; ++song)
        RegisterScene(game::PlayScene(song), [song] { BuildPlayScene(song); });
}

// Names the layer first, so that a builder looking up "Plat" by name can find it. The calls that
// follow register content for later use.
void RegisterAll() {
    LayerMask::SetLayerName(8, "Plat");
    RegisterPrefabs();
    RegisterUi();
    RegisterBootScenes();
    RegisterPlayScenes();
    RegisterTitle();
    RegisterDemo();
}

}  // namespace content
