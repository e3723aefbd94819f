// The object templates ("Prefabs/...") of the run and of the objects the holder keeps for the
// whole life of the app.
#include "content/Content.h"
#include "content/Library.h"
#include "content/Parts.h"

#include "game/gameplay/HotSpot.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/RigidbodySineBehavior.h"
#include "game/music/AudioEffectBehavior.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/music/SongTable.h"
#include "game/title/SongSlideButton.h"
#include "game/ui/PlayOverlays.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/DistortionWave.h"
#include "game/visual/TweenOut.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace content {

using namespace platform;
using namespace game;

namespace {

// Defines the templates of the run and of the long-lived sound and colour objects, each as a
// function that fills an empty root with components, children and settings. RegisterPrefabs stores
// these functions under resource names, and the small templates are written there as lambdas.
// Builders link the parts of a template by setting public fields, and use materials requested by
// name so that ColorChanger can tint objects of different templates together. The sound players
// and the ColorChanger are left disabled, to be enabled from outside.
GameObject* Child(GameObject& parent, const std::string& name, Vector3 localPos = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent.transform(), false);
    go->transform()->SetLocalPosition(localPos);
    return go;
}

// Sets no scale and no special material: the sprite appears at its natural size with the default
// material, and callers that need something else change it through the root or the returned
// renderer.
SpriteRenderer* AddSprite(GameObject& go, const std::string& art, Color color = Color::white(),
                          int order = 0) {
    auto* sr = go.AddComponent<SpriteRenderer>();
    sr->sprite = Library::Art(art);
    sr->color = color;
    sr->sortingOrder = order;
    return sr;
}

void BuildSfxPlayer(GameObject& root) {
    auto* sfx = root.AddComponent<Sfx>();
    auto mixer = Library::Mixer();
    // A mixer may return several matching groups, and the first is used. If there is none, the
    // field keeps its default and building goes on.
    if (auto g = mixer->FindMatchingGroups("Sfx"); !g.empty()) sfx->sfxMixGroup = g.front();
    if (auto g = mixer->FindMatchingGroups("Voice"); !g.empty()) sfx->voiceMixGroup = g.front();
    // A clip that cannot be found is left out, so the list never holds an empty entry; with one
    // missing it has two.
    for (const char* n : {"unmute_sfx_0", "unmute_sfx_1", "unmute_sfx_2"})
        if (Clip c = Library::Sfx(n)) sfx->onUnMuteSFX.push_back(c);
    sfx->onUnMuteVoice = Library::Voices("onUnMuteVoice", "normal");
    // Its per-frame work starts when the boot sequence (or a direct start) enables it.
    sfx->SetEnabled(false);
}

// Sets up one looping source, the filter that muffles it, and the Music component with its mixer
// snapshots and song lists.
void BuildMusicPlayer(GameObject& root) {
    auto* src = root.AddComponent<AudioSource>();
    src->loop = true;
    src->playOnAwake = false;
    src->volume = Music::kSourceVolume;
    auto mixer = Library::Mixer();
    if (auto g = mixer->FindMatchingGroups("Music"); !g.empty())
        src->outputAudioMixerGroup = g.front();
    auto* filter = root.AddComponent<AudioLowPassFilter>();
    // 21000 Hz lies above human hearing, so enabling the filter changes next to nothing until the
    // cutoff is lowered.
    filter->cutoffFrequency = 21000.0f;
    filter->lowpassResonanceQ = 2.5f;
    filter->SetEnabled(false);
    auto* music = root.AddComponent<Music>();
    music->filterValue = 650.0f;
    music->mute = mixer->FindSnapshot("Mute");
    music->unMute = mixer->FindSnapshot("UnMute");
    // Lists are indexed by song number: entry 0 and the last two stay empty.
    music->songNameList.assign(game::kSongListLength, "");
    // The three lists share one length, so an index that is valid in one is valid in all. Songs
    // missing from the table keep an empty name and a null cover.
    music->creatorNameList.assign(game::kSongListLength, "");
    music->songCoverList.assign(game::kSongListLength, nullptr);
    for (const SongInfo& s : Library::Songs()) {
        // Guards the indexing below: a negative number would turn into a huge index when cast, and
        // one that is too large would write past the lists. Such songs are skipped without a
        // message.
        if (!game::IsSongNumber(s.number)) continue;
        music->songNameList[static_cast<size_t>(s.number)] = s.title;
        music->creatorNameList[static_cast<size_t>(s.number)] = s.creator;
        // The entry is chosen by number but the picture by id: number 3 with id "abc" fills entry
        // 3 with "covers/cover_abc". If two songs share a number, the later one replaces the
        // earlier.
        music->songCoverList[static_cast<size_t>(s.number)] = Library::Art("covers/cover_" + s.id);
    }
    // Left off like the sound player, so its per-frame work waits until it is enabled.
    music->SetEnabled(false);
}

// Groups materials, not objects, so one colour change reaches every renderer that draws with the
// material. An object joins a group just by using one of these names.
void BuildColorChanger(GameObject& root) {
    auto* cc = root.AddComponent<ColorChanger>();
    // Keep each name with the same shader wherever it is requested; PlayScenes.cpp asks for
    // "glowA", "glowB", "walls" and "score" with the shaders given here.
    cc->colorMaterialsA = {Library::Shared("platform", "Unlit/Color"),
                           Library::Shared("glowA", "Particles/Additive"),
                           Library::Shared("hotspot", "Particles/Additive")};
    cc->colorMaterialsB = {Library::Shared("bars", "Sprites/Default"),
                           Library::Shared("walls", "Unlit/Color")};
    cc->colorMaterialC = {Library::Shared("score", "Text/SDF")};
    cc->randomColor = {Library::Shared("sparks", "Particles/Additive")};
    cc->colorAInvert = {Library::Shared("glowB", "Particles/Additive")};
    cc->v = 9.0f;
    cc->SetEnabled(false);
}

// The bar is drawn at order -20, over the backdrop's glow columns (-30) and under the avatar.
void BuildAudioEffect(GameObject& root) {
    SpriteRenderer* sr = AddSprite(root, "gameplay/gradient_bar", Color(1, 1, 1, 0.2f), -20);
    // Replaces the default material so that the bar is tinted with the ColorChanger's B group. The
    // sprite's own colour still supplies the alpha of 0.2.
    sr->SetSharedMaterial(Library::Shared("bars"));
    root.AddComponent<AudioEffectBehavior>();
    root.transform()->SetLocalScale({1.5625f, 28.25f, 1.0f});
}

// Fills one of the avatar's two bodies. `kind` selects the set of voices and `art` the picture, so
// another body needs only its own pair of names.
void BuildPerformer(GameObject& root, GameObject& body, const std::string& kind,
                    const std::string& art) {
    AddSprite(body, "gameplay/" + art, Color::white(), 10);
    auto* perf = body.AddComponent<PlayerPerformer>();
    // Each key string repeats the name of its field. A mistyped key still compiles and shows up
    // only in the sound, so change field and key together.
    perf->jumpVoice = Library::Voices("jumpVoice", kind);
    perf->stompVoice = Library::Voices("stompVoice", kind);
    perf->hitVoice = Library::Voices("hitVoice", kind);
    perf->chargeVoice = Library::Voices("chargeVoice", kind);
    perf->landingVoice = Library::Voices("landingVoice", kind);
    perf->gameOverVoice = Library::Voices("gameOverVoice", kind);
    perf->gameStartVoice = Library::Voices("gameStartVoice", kind);
    perf->highScoreVoice = Library::Voices("highScoreVoice", kind);
    perf->newRecord = Library::Voices("newRecord", kind);
    // The last three are single clips, fetched with Voice, where those above are lists fetched
    // with Voices.
    perf->comboHighVoice = Library::Voice("comboHighVoice", kind);
    perf->climaxHintVoice = Library::Voice("climaxHintVoice", kind);
    perf->gameTitleVoice = Library::Voice("gameTitleVoice", kind);
    GameObject* focus = Child(body, "FocusPar");
    perf->focusPar = AddBurst(*focus, 24, 6.0f, 0.4f, 0.35f, Color(1, 1, 1, 0.9f));
    (void)root;
}

// Builds the avatar: physics on the root, two interchangeable bodies, the combo ring, the effects,
// the tap hint and the banner. The order in which children are made matters for the particle
// lookup described below.
void BuildPlayer(GameObject& root) {
    root.tag = "Player";
    // The first particle system of the hierarchy serves as both `charge` and `loop`.
    GameObject* loop = Child(root, "Loop");
    // Keep this before the performers. Each of them brings a particle system of its own in
    // FocusPar, and a search that takes the first one would find that if it came earlier.
    AddStream(*loop, 18.0f, 0.6f, 0.8f, 0.5f, Color(1, 1, 1, 0.3f));

    auto* rb = root.AddComponent<Rigidbody2D>();
    // A circle in contact with a platform would otherwise roll, and the bodies, hint and banner
    // would turn with it, being children of the root.
    rb->freezeRotation = true;
    rb->gravityScale = 1.0f;
    // Sweeps the body along its path in each physics step. With discrete checks a fast stomp could
    // jump from above a thin platform to below it without touching it.
    rb->collisionDetectionMode = CollisionDetectionMode2D::Continuous;
    auto* col = root.AddComponent<CircleCollider2D>();
    col->radius = 0.5f;
    // Frictionless: a platform swinging under the avatar does not fling it sideways (the
    // swing runs fast in physics time while time is slowed, and a grip would carry that speed
    // off when time speeds up again).
    col->friction = 0.0f;

    auto* pb = root.AddComponent<PlayerBehavior>();
    GameObject* normal = Child(root, "Performer");
    GameObject* big = Child(root, "BigPerformer");
    BuildPerformer(root, *normal, "normal", "avatar_normal");
    BuildPerformer(root, *big, "big", "avatar_big");
    // Only one body is active at a time, and the avatar starts as the normal one. Switching it off
    // comes after its setup.
    big->SetActive(false);
    // Index 0 is the normal body and 1 the big one. These lookups work only after BuildPerformer
    // has added the components.
    pb->performerSource[0] = normal->GetComponent<PlayerPerformer>();
    pb->performerSource[1] = big->GetComponent<PlayerPerformer>();
    // This pointer is static, so it outlives the avatar it points into. Setting it here replaces a
    // pointer left from an earlier avatar and starts with the normal body.
    PlayerBehavior::performer = pb->performerSource[0];

    // The combo ring: an alpha-cutoff ring whose cutoff follows the combo time.
    GameObject* ring = Child(root, "Ring", {0, 0, 0.1f});
    auto* mr = ring->AddComponent<MeshRenderer>();
    // The ring runs from radius 0.75 to 0.95, clear of the collider's 0.5, so a gap shows between
    // avatar and ring.
    ring->AddComponent<MeshFilter>()->mesh = Mesh::Ring(0.75f, 0.95f, 64);
    // Kept in the behaviour and given to the renderer as the same object, so a cutoff written
    // through `ringMaterial` changes the visible ring.
    pb->ringMaterial = Material::Create("Unlit/Cutoff");
    // Fully transparent at first, so no ring shows before a colour is set.
    pb->ringMaterial->SetColor("_Color", Color(0, 0, 0, 0));
    mr->SetSharedMaterial(pb->ringMaterial);
    mr->sortingOrder = 9;

    pb->stomp = Library::Sfx("stomp");
    pb->blast = Library::Sfx("jump_blast");
    pb->hitWall = Library::Sfx("wall_hit");
    pb->hotSpotSFX = Library::Sfx("hot_spot");
    // The announcer's lines belong to the avatar as a whole, so they stay the same when the body
    // changes.
    pb->hotSpotAudio = Library::Voices("hotSpotAudio", "announcer");
    pb->scoreVoice = Library::Voices("scoreVoice", "announcer");
    pb->outStanding = Library::Voices("outStanding", "announcer");

    // Makes each effect a named child of the root, so that its emitter follows the avatar. The
    // lambda captures the root by reference, which is fine because it is used only within this
    // function.
    auto effect = [&](const char* name, int count, float speed, float life, float size, Color c) {
        GameObject* go = Child(root, name);
        return AddBurst(*go, count, speed, life, size, c);
    };
    // Uses the burst helper with a count of 0 and then turns the result into a stream: looping, at
    // 60 particles a second. With a lifetime of about 1 second, some 60 are alive at once.
    pb->climaxPar = effect("ClimaxPar", 0, 4.0f, 1.0f, 0.6f, Color(1, 1, 1, 0.8f));
    pb->climaxPar->main.loop = true;
    pb->climaxPar->emission.rateOverTime = MinMaxCurve(60.0f);
    pb->climaxEnd = effect("ClimaxEnd", 80, 12.0f, 0.9f, 0.6f, Color::white());
    pb->hotSpotPar = effect("HotSpotPar", 60, 9.0f, 0.8f, 0.7f, Color(1, 0.9f, 0.5f, 1));
    pb->highScorePar = effect("HighScorePar", 120, 10.0f, 1.5f, 0.6f, Color(1, 0.85f, 0.3f, 1));
    pb->crushPar = effect("CrushPar", 40, 7.0f, 0.7f, 0.5f, Color(1, 1, 1, 0.9f));

    // The tap hint above the avatar.
    GameObject* tap = Child(root, "TapHint", {0, 2.5f, 0});
    // Order 30 keeps the hint visible over the crusher (20) as well as the avatar (10).
    AddSprite(*tap, "gameplay/tap_hint", Color(1, 1, 1, 0.85f), 30);
    tap->transform()->SetLocalScale({0.8f, 0.8f, 1});
    tap->AddComponent<TutorialText>();

    // The big-body banner.
    GameObject* banner = Child(root, "DoubleSize");
    auto* text = banner->AddComponent<TextMesh>();
    text->text = "BIG BODY!";
    text->anchor = TextAnchor::MiddleCenter;
    text->alignment = TextAlignment::Center;
    text->characterSize = 0.12f;
    text->sortingOrder = 40;
    pb->doubleSize = banner;
    GameObject* bannerPar = Child(root, "DoubleSizeParticle");
    // The particles hang beside the banner, not under it, so they do not depend on whether the
    // banner is active.
    pb->doubleSizeParticle = AddBurst(*bannerPar, 90, 11.0f, 1.2f, 0.6f, Color::white());
    pb->doubleSizeAudio = Library::Sfx("double_size");
    // Hidden until the big body is gained; `doubleSize` is the handle to show it.
    banner->SetActive(false);
}

// Both the collider and the mesh are 1 by 1 unit, so scaling the root sizes the picture and the
// solid part together. Changing one of these sizes alone would make the avatar land above or
// inside the visible bar.
void BuildPlat(GameObject& root) {
    root.tag = "Plat";
    auto* rb = root.AddComponent<Rigidbody2D>();
    // Kinematic, so that scripts move the platform while gravity and the avatar's landing do not.
    rb->bodyType = RigidbodyType2D::Kinematic;
    rb->freezeRotation = true;
    auto* box = root.AddComponent<BoxCollider2D>();
    box->size = {1.0f, 1.0f};
    auto* mr = root.AddComponent<MeshRenderer>();
    root.AddComponent<MeshFilter>()->mesh = Mesh::RoundedBar(1.0f, 1.0f, 0.22f);
    mr->SetSharedMaterial(Library::Shared("platform", "Unlit/Color"));
    root.AddComponent<RigidbodySineBehavior>();
    auto* plat = root.AddComponent<Plat>();
    plat->recycleSFX = Library::Sfx("platform_recycle");
    GameObject* dying = GameObject::Create("DyingPar");
    dying->transform()->SetParent(root.transform(), false);
    plat->dyingPar = AddStream(*dying, 40.0f, 3.0f, 0.5f, 0.4f, Color(1, 0.6f, 0.3f, 1));

    GameObject* hot = Child(root, "HotSpot", {0, 0, -2});
    AddSprite(*hot, "gameplay/hot_spot", Color::white(), 12)
        ->SetSharedMaterial(Library::Shared("hotspot", "Particles/Additive"));
    auto* hs = hot->AddComponent<HotSpot>();
    // Lets the hot spot reach its platform directly; it must be set by hand because the platform
    // is on the parent object.
    hs->ownerPlat = plat;
    GameObject* glow = Child(*hot, "Glow");
    AddStream(*glow, 14.0f, 1.2f, 0.9f, 0.6f, Color(1, 1, 1, 0.8f));
    // Active in the template, so it wakes and registers with its platform; the run's set-up
    // switches it off until a placement carries one.
}

void BuildDistortionWave(GameObject& root) {
    auto* mr = root.AddComponent<MeshRenderer>();
    root.AddComponent<MeshFilter>()->mesh = Mesh::Ring(0.35f, 0.5f, 64);
    mr->SetSharedMaterial(Material::Create("Custom/Distortion"));
    // Over the avatar's hint (30) and banner (40), but under the inversion overlay (100).
    mr->sortingOrder = 50;
    root.AddComponent<DistortionWave>();
}

void BuildGlowWave(GameObject& root) {
    auto* ps = AddBurst(root, 1, 0.0f, 1.2f, 4.0f, Color(1, 1, 1, 0.5f));
    // Pins the speed to exactly 0 whatever range the helper makes of its argument, so the wave
    // grows in place.
    ps->main.startSpeed = MinMaxCurve(0.0f);
    ps->sizeOverLifetime.start = 0.2f;
    ps->sizeOverLifetime.end = 1.0f;
}

}  // namespace

// Stores builders and creates no objects itself. It must run before the first load of these names,
// and code that loads a template must use exactly the same string.
void RegisterPrefabs() {
    Resources::Register("Prefabs/SfxPlayer", BuildSfxPlayer);
    Resources::Register("Prefabs/MusicPlayer", BuildMusicPlayer);
    Resources::Register("Prefabs/ColorChanger", BuildColorChanger);
    Resources::Register("Prefabs/AudioEffect", BuildAudioEffect);
    Resources::Register("Prefabs/Player", BuildPlayer);
    Resources::Register("Prefabs/Plat", BuildPlat);
    Resources::Register("Prefabs/DistortionWave", BuildDistortionWave);
    Resources::Register("Prefabs/GlowWave", BuildGlowWave);
    Resources::Register("Prefabs/JumpParticle", [](GameObject& root) {
        AddBurst(root, 26, 6.0f, 0.5f, 0.45f, Color(1, 1, 1, 0.9f));
    });
    Resources::Register("Prefabs/Crown", [](GameObject& root) {
        AddSprite(root, "gameplay/crown", Color(1, 0.85f, 0.3f, 1), 20);
        root.transform()->SetLocalScale({0.9f, 0.9f, 1});
    });
    Resources::Register("Prefabs/HighLightPar", [](GameObject& root) {
        auto* ps = AddStream(root, 20.0f, 1.5f, 0.8f, 0.5f, Color(1, 0.9f, 0.5f, 0.8f));
        // In local space the sparks move with the object they decorate; in world space a moving
        // one would leave them behind.
        ps->main.simulationSpace = ParticleSystemSimulationSpace::Local;
    });
    // A cover dot of the title's song row: holding or releasing it selects its song. It is
    // drawn by the UI camera and found by its touch test.
    Resources::Register("Prefabs/TitleScene/UI/Dot", [](GameObject& root) {
        AddSprite(root, "ui/cover_dot", Color::white(), 30);
        auto* box = root.AddComponent<BoxCollider2D>();
        // A trigger still answers the touch test but pushes no bodies.
        box->isTrigger = true;
        box->size = {2.56f, 2.56f};
        auto* b = root.AddComponent<SongSlideButton>();
        b->isIgnoreScreen = true;
        b->isAutoCorrectPosition = false;
        // The main camera's mask leaves this layer out, so the dot is not drawn a second time by
        // that camera.
        root.layer = LayerMask::NameToLayer("UI");
    });
    Resources::Register("Prefabs/TweenEffect", [](GameObject& root) {
        AddSprite(root, "gameplay/ring", Color(1, 1, 1, 0.8f), 15);
        root.AddComponent<TweenOut>();  // stretches, collapses and removes itself
    });
}

}  // namespace content
