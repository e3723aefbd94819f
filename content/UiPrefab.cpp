// "Prefabs/UI/UICamera": the UI camera with its screens and pages. Every menu and in-game
// control is a sprite in the world on the layer "UI", drawn only by this camera over the main
// one, with a 2D collider for the touch test.
#include "content/BootScenes.h"
#include "content/Content.h"
#include "content/Library.h"
#include "content/Parts.h"
#include "content/TitleMenuPages.h"

#include "game/boot/CreditsButton.h"
#include "game/custom/MyMusicButton.h"
#include "game/custom/MyMusicCloseButton.h"
#include "game/custom/MyMusicPageButton.h"
#include "game/custom/MyMusicPanel.h"
#include "game/custom/MyMusicRowButton.h"
#include "game/gameplay/TextController.h"
#include "game/gameplay/TextFlash.h"
#include "game/music/SongTable.h"
#include "game/services_ui/HighScoreButton.h"
#include "game/services_ui/RateButton.h"
#include "game/services_ui/ServicesScreen.h"
#include "game/services_ui/TrophyButton.h"
#include "game/services_ui/TrophyHint.h"
#include "game/title/PanelAnimator.h"
#include "game/title/SongListButton.h"
#include "game/title/SongListCloseButton.h"
#include "game/title/SongSelec.h"
#include "game/title/SongSlideButton.h"
#include "game/ui/ButtonBlock.h"
#include "game/ui/ButtonFocus.h"
#include "game/ui/ContinueButton.h"
#include "game/ui/ContinuePanel.h"
#include "game/ui/GamePlayBackButton.h"
#include "game/ui/GamePlayPauseButton.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "game/ui/GamePlayResumeButton.h"
#include "game/ui/SimpleScaleTweener.h"
#include "game/ui/TutorialBackButton.h"
#include "game/ui/TutorialButton.h"
#include "game/ui/UILayerTag.h"
#include "game/ui/UIManager.h"
#include "game/ui/UITypeTag.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/Flash.h"
#include "game/visual/GameQualitySetting.h"
#include "game/visual/Rotate.h"
#include "game/visual/TextOutline.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/render/VideoPlayer.h"
#include "platform/text/Localisation.h"

namespace content {

using namespace platform;
using namespace game;

namespace {

void SetLayerRecursive(GameObject* go, int layer) {
    go->layer = layer;
    for (Transform* c : go->transform()->children()) SetLayerRecursive(c->gameObject(), layer);
}

// The screens are laid out for a 4.5 by 8 unit view; the UI camera shows 10 units of height
// (the cover dots sit at its bottom edge), so each screen is drawn at 1.25 times its size.
constexpr float kScreenScale = 1.25f;

// Pages shown over the playfield sit on a backdrop wider and taller than any window the game
// lays out for (9:21 to 16:9), dark enough that white text keeps its contrast over a
// near-white (inverted or flashing) playfield.
const Vector3 kBackdropScale{16.0f, 11.0f, 1.0f};
void Backdrop(Transform* page) {
    GameObject* go = Node(page, "Backdrop", {0, 0, 2});
    Cover(*go, Color(0.0f, 0.0f, 0.02f, 0.8f));
    go->transform()->SetLocalScale(kBackdropScale);
}

GameObject* ScreenRoot(Transform* root, const std::string& name, UIType type, float depth) {
    GameObject* screen = Node(root, name, {0, 0, depth});
    screen->transform()->SetLocalScale({kScreenScale, kScreenScale, 1});
    screen->AddComponent<UITypeTag>()->state = type;
    return screen;
}

void BuildPlayScreen(Transform* root) {
    GameObject* play = ScreenRoot(root, "Play", UIType::Play, 10);
    std::vector<Transform*> pages;
    for (int i = 0; i <= 4; ++i) {
        GameObject* page = Node(play->transform(), "Page" + std::to_string(i));
        page->AddComponent<UILayerTag>()->layer = i;
        pages.push_back(page->transform());
    }
    // 0: play, with the pause button in the top corner.
    MakeButton<GamePlayPauseButton>(pages[0], "Pause", "ui/button_pause", {1.75f, 3.45f, 0}, 0.45f);

    // 1: paused. The whole screen is the overlay: touching it resumes. The page's own items
    // stand over it, each at its own scale.
    Backdrop(pages[1]);
    GameObject* overlay = Node(pages[1], "PauseFilter", {0, 0, 1});
    Cover(*overlay, Color(0, 0, 0, 0.8f));
    overlay->transform()->SetLocalScale(kBackdropScale);
    AddTouchArea(*overlay);
    overlay->AddComponent<GamePlayPauseFilter>()->isIgnoreScreen = true;
    Label(pages[1], "Paused", Localisation::Get("Play.Paused"), {0, 2.0f, -0.1f}, 0.09f);
    MakeButton<GamePlayResumeButton>(pages[1], "Resume", "ui/button_play", {0, 0.75f, -0.1f}, 0.9f)
        ->isIgnoreScreen = true;
    Label(pages[1], "ResumeLabel", Localisation::Get("Play.Resume"), {0, 0.0f, -0.1f}, 0.045f);
    // How to play, from the pause: the tutorial page and its back button resume play.
    auto* tutorial = MakeButton<TutorialButton>(pages[1], "Tutorial", "ui/button_tutorial",
                                                {0, -0.9f, -0.1f}, 0.5f);
    tutorial->isIgnoreScreen = true;
    Label(pages[1], "TutorialLabel", Localisation::Get("Play.HowToPlay"), {0, -1.4f, -0.1f},
          0.035f);
    MakeButton<GamePlayBackButton>(pages[1], "Back", "ui/button_back", {0, -2.15f, -0.1f}, 0.6f)
        ->isIgnoreScreen = true;
    Label(pages[1], "BackLabel", Localisation::Get("Play.ToTitle"), {0, -2.75f, -0.1f}, 0.045f);

    // 2: the continue offer: a countdown and two buttons, on a backdrop that keeps them
    // readable over any playfield (inverted, flashing, bloomed). Laid out from the heading
    // down, clear of the run's score at the top of the screen.
    Backdrop(pages[2]);
    GameObject* panel = Node(pages[2], "ContinuePanel");
    auto* cp = panel->AddComponent<ContinuePanel>();
    TextMesh* count = Label(panel->transform(), "CountDown", "5", {0, 1.05f, 0}, 0.2f);
    cp->countDownText = count;
    cp->tickSFX = Library::Sfx("countdown_tick");
    auto* tick = count->gameObject()->AddComponent<SimpleScaleTweener>();
    tick->startScale = {1.4f, 1.4f, 1};
    tick->targetScale = {1, 1, 1};
    tick->duration = 0.3f;
    // It blinks in real time, so it keeps blinking while the game's time stands almost still;
    // its rim keeps each of its random colours readable.
    TextMesh* heading = Label(panel->transform(), "Title", Localisation::Get("Play.Continue"),
                              {0, 2.35f, 0}, 0.08f);
    heading->gameObject()->AddComponent<TextFlash>();
    heading->gameObject()->AddComponent<TextOutline>();
    auto* cont = MakeButton<ContinueButton>(panel->transform(), "Continue", "ui/button_continue",
                                            {0, -0.55f, 0}, 1.1f);
    cont->isContinue = true;
    cont->isIgnoreScreen = true;
    cont->spriteRenderer = cont->GetComponent<SpriteRenderer>();
    cont->isVipSprite = Library::Art("ui/free_continue");
    auto* skip = MakeButton<ContinueButton>(panel->transform(), "Skip", "ui/button_play",
                                            {0, -2.2f, 0}, 0.6f);
    skip->isContinue = false;
    skip->isIgnoreScreen = true;
    skip->spriteRenderer = skip->GetComponent<SpriteRenderer>();
    skip->isVipSprite = Library::Art("ui/button_play");
    // Without a word the play sign reads as "go on": it only takes a second off the count.
    Label(panel->transform(), "SkipLabel", Localisation::Get("Play.Faster"), {0, -2.75f, 0},
          0.035f);

    // 4: the tutorial page: the animation of a tapping finger and the way back.
    Backdrop(pages[4]);
    GameObject* dim = Node(pages[4], "Dim", {0, 0, 1});
    Cover(*dim, Color(0, 0, 0, 0.6f));
    dim->transform()->SetLocalScale(kBackdropScale);
    GameObject* video = Node(pages[4], "Video", {0, 0.6f, 0});
    Picture(*video, "tutorial/tap_0", 2.4f, 10);
    auto* vp = video->AddComponent<VideoPlayer>();
    vp->clip = VideoClip::FromSprites("tutorial/tap_", 6.0f);
    vp->isLooping = true;
    tutorial->videoPlayer = vp;
    // The longest line (French) would run edge to edge at the size of the other texts.
    Label(pages[4], "Hint", Localisation::Get("Play.TutorialHint"), {0, -1.2f, 0}, 0.036f);
    MakeButton<TutorialBackButton>(pages[4], "TutorialBack", "ui/button_back", {0, -3.0f, 0}, 0.6f)
        ->isIgnoreScreen = true;
}

// The song list's rows from the top: the game's songs, then "My music", all above its close
// button (the title's own row of buttons shows through the panel's bottom edge).
// The rows share the panel's height between the heading and the close button, 0.52 a row for
// nine songs and "My music": more songs sit closer.
float SongListRowY(int row) {
    constexpr float kPitch = 5.2f / static_cast<float>(game::kSongCount + 1);
    return 2.45f - kPitch * static_cast<float>(row - 1);
}

// The title's song list: a panel that slides up over the title with a row per song.
void BuildSongList(Transform* page0) {
    GameObject* host = Node(page0, "SongSelec");
    auto* selec = host->AddComponent<SongSelec>();
    const Vector3 shown{0, 0, -0.5f}, hidden{0, -9.0f, -0.5f};
    GameObject* panel = Node(host->transform(), "SongListPanel", hidden);
    auto* animator = panel->AddComponent<PanelAnimator>();
    animator->states = {
        PanelAnimationState{
            SongSelec::InKey, hidden, shown, {1, 1, 1}, {1, 1, 1}, 0.35f, Ease::OutCubic, false},
        PanelAnimationState{
            SongSelec::OutKey, shown, hidden, {1, 1, 1}, {1, 1, 1}, 0.3f, Ease::InCubic, false},
    };
    selec->animator = animator;

    // The panel swallows touches that miss its rows, so they never start a run. It is opaque:
    // the title's texts behind it showed through as ghosts between the rows.
    GameObject* back = Node(panel->transform(), "Back", {0, 0, 0.2f});
    Cover(*back, Color(0.02f, 0.02f, 0.06f, 1.0f));
    back->transform()->SetLocalScale({4.1f, 7.0f, 1});
    AddTouchArea(*back);
    back->AddComponent<ButtonBlock>()->isIgnoreScreen = true;
    Label(panel->transform(), "Heading", "SONGS", {0, 3.0f, 0}, 0.06f);
    const auto& songs = Library::Songs();
    for (const SongInfo& song : songs) {
        if (!game::IsSongNumber(song.number)) continue;
        const float y = SongListRowY(song.number);
        GameObject* row = Node(panel->transform(), "Song" + std::to_string(song.number), {0, y, 0});
        AddTouchArea(*row);
        row->transform()->SetLocalScale({3.6f, 0.48f, 1});
        auto* b = row->AddComponent<SongSlideButton>();
        b->songID = song.number;
        b->isIgnoreScreen = true;
        b->pressedSfx = {Library::Sfx("button_press_0"), Library::Sfx("button_press_1")};
        // The row's texts are beside it, not under it, so the row's touch scale leaves them be.
        TextMesh* name =
            Label(panel->transform(), "Name", song.title, {-1.65f, y + 0.07f, -0.1f}, 0.04f);
        name->anchor = TextAnchor::MiddleLeft;
        name->alignment = TextAlignment::Left;
        TextMesh* by =
            Label(panel->transform(), "Creator", song.creator, {-1.65f, y - 0.15f, -0.1f}, 0.025f);
        by->anchor = TextAnchor::MiddleLeft;
        by->alignment = TextAlignment::Left;
        by->color = Color(1, 1, 1, 0.6f);
    }
    // After the game's songs: the player's own songs, with a cover of their own.
    {
        const float y = SongListRowY(game::kSongCount + 1);
        GameObject* row = Node(panel->transform(), "MyMusicEntry", {0, y, 0});
        AddTouchArea(*row);
        row->transform()->SetLocalScale({3.6f, 0.48f, 1});
        auto* b = row->AddComponent<MyMusicButton>();
        b->isIgnoreScreen = true;
        b->pressedSfx = {Library::Sfx("button_press_0"), Library::Sfx("button_press_1")};
        GameObject* icon = Node(panel->transform(), "MyMusicCover", {1.55f, y, -0.1f});
        Picture(*icon, "ui/button_music_on", 0.4f, 12);
        TextMesh* name =
            Label(panel->transform(), "MyMusicName", Localisation::Get("MyMusic.Title"),
                  {-1.65f, y + 0.07f, -0.1f}, 0.04f);
        name->anchor = TextAnchor::MiddleLeft;
        name->alignment = TextAlignment::Left;
        TextMesh* by = Label(panel->transform(), "MyMusicHint", Localisation::Get("MyMusic.Hint"),
                             {-1.65f, y - 0.15f, -0.1f}, 0.025f);
        by->anchor = TextAnchor::MiddleLeft;
        by->alignment = TextAlignment::Left;
        by->color = Color(1, 1, 1, 0.6f);
    }
    auto* close = MakeButton<SongListCloseButton>(panel->transform(), "Close", "ui/button_cross",
                                                  {0, -2.75f, -0.1f}, 0.4f);
    close->isIgnoreScreen = true;
}

// "My music": a panel over the song list with a page of the player's own songs.
void BuildMyMusic(Transform* page0) {
    GameObject* host = Node(page0, "MyMusic");
    auto* list = host->AddComponent<MyMusicPanel>();
    const Vector3 shown{0, 0, -1.0f}, hidden{0, -9.0f, -1.0f};
    GameObject* panel = Node(host->transform(), "MyMusicPanel", hidden);
    auto* animator = panel->AddComponent<PanelAnimator>();
    animator->states = {
        PanelAnimationState{
            MyMusicPanel::InKey, hidden, shown, {1, 1, 1}, {1, 1, 1}, 0.35f, Ease::OutCubic, false},
        PanelAnimationState{
            MyMusicPanel::OutKey, shown, hidden, {1, 1, 1}, {1, 1, 1}, 0.3f, Ease::InCubic, false},
    };
    list->animator = animator;
    GameObject* back = Node(panel->transform(), "Back", {0, 0, 0.2f});
    Cover(*back, Color(0.03f, 0.02f, 0.08f, 1.0f));  // opaque, as the song list
    back->transform()->SetLocalScale({4.1f, 7.0f, 1});
    AddTouchArea(*back);
    back->AddComponent<ButtonBlock>()->isIgnoreScreen = true;
    Label(panel->transform(), "Heading", Localisation::Get("MyMusic.Title"), {0, 3.0f, 0}, 0.06f);
    list->status = Label(panel->transform(), "Status", " ", {0, 0.4f, -0.1f}, 0.035f);
    for (int i = 0; i < MyMusicPanel::kRows; ++i) {
        const float y = 2.35f - 0.6f * static_cast<float>(i);
        GameObject* row = Node(panel->transform(), "MyMusicRow" + std::to_string(i), {0, y, 0});
        AddTouchArea(*row);
        row->transform()->SetLocalScale({3.8f, 0.54f, 1});
        MyMusicPanel::Row r;
        r.back = row->AddComponent<SpriteRenderer>();
        r.back->sprite = Sprites::WhiteSquare();
        r.back->color = Color(1, 1, 1, 0.07f);
        r.back->sortingOrder = 8;
        auto* b = row->AddComponent<MyMusicRowButton>();
        b->row = i;
        b->isIgnoreScreen = true;
        b->pressedSfx = {Library::Sfx("button_press_0"), Library::Sfx("button_press_1")};
        r.name = Label(panel->transform(), "Name", " ", {-1.8f, y + 0.08f, -0.1f}, 0.04f);
        r.name->anchor = TextAnchor::MiddleLeft;
        r.name->alignment = TextAlignment::Left;
        r.detail = Label(panel->transform(), "Detail", " ", {-1.8f, y - 0.15f, -0.1f}, 0.024f);
        r.detail->anchor = TextAnchor::MiddleLeft;
        r.detail->alignment = TextAlignment::Left;
        list->rows.push_back(r);
    }
    // The ring of the loading screen turns while a song is measured.
    GameObject* ring = Node(panel->transform(), "Ring", {0, -2.3f, -0.1f});
    Picture(*ring, Library::Art("gameplay/ring_dashed"), 0.5f, 12, Color(1, 1, 1, 0.8f));
    ring->AddComponent<Rotate>()->v = -140.0f;
    ring->SetActive(false);
    list->ring = ring;
    for (int by : {-1, 1}) {
        GameObject* turn =
            Node(panel->transform(), by < 0 ? "Previous" : "Next", {by * 1.45f, -2.75f, -0.1f});
        AddTouchArea(*turn);
        turn->transform()->SetLocalScale({0.6f, 0.45f, 1});
        auto* b = turn->AddComponent<MyMusicPageButton>();
        b->by = by;
        b->isIgnoreScreen = true;
        list->pageArrows.emplace_back(
            Label(panel->transform(), by < 0 ? "PreviousLabel" : "NextLabel", by < 0 ? "<" : ">",
                  {by * 1.45f, -2.75f, -0.15f}, 0.06f));
    }
    list->pageText = Label(panel->transform(), "Page", " ", {0.75f, -2.75f, -0.1f}, 0.03f);
    auto* close = MakeButton<MyMusicCloseButton>(panel->transform(), "MyMusicClose",
                                                 "ui/button_cross", {0, -2.75f, -0.1f}, 0.4f);
    close->isIgnoreScreen = true;
}

void BuildTitleScreen(Transform* root) {
    // Unlike the other screens the title is not scaled as a whole: the cover dots are placed
    // on its first page in the camera's own 10-unit frame. Each page holds its content in a
    // scaled frame instead.
    GameObject* title = Node(root, "Title", {0, 0, 10});
    title->AddComponent<UITypeTag>()->state = UIType::Title;
    // 0 title, 1 options, 2 delete-data confirmation, 3 sound sync, 4 EPIC badge, 5 the flash
    // before the badge, 6 unused, 7 a game-services screen.
    std::vector<Transform*> pages;
    for (int i = 0; i <= 7; ++i) {
        GameObject* page = Node(title->transform(), "Page" + std::to_string(i));
        page->AddComponent<UILayerTag>()->layer = i;
        GameObject* frame = Node(page->transform(), "Frame");
        frame->transform()->SetLocalScale({kScreenScale, kScreenScale, 1});
        pages.push_back(frame->transform());
    }
    // 0: the services and the song list along the bottom, above the cover dots.
    const float y = -3.15f, size = 0.42f;
    // The row keeps its even spacing on every screen shape: the outward shift of wider screens
    // would part it into three and two (the middle one counts as a left-hand button).
    auto* list = MakeButton<SongListButton>(pages[0], "SongList", "ui/button_song_list",
                                            {-1.72f, y, 0}, size);
    list->spriteRenderer = list->GetComponent<SpriteRenderer>();
    UIButton* row[] = {
        list,
        MakeButton<HighScoreButton>(pages[0], "Leaderboard", "ui/button_leaderboard",
                                    {-0.86f, y, 0}, size),
        MakeButton<TrophyButton>(pages[0], "Achievements", "ui/button_trophies", {0, y, 0}, size),
        MakeButton<RateButton>(pages[0], "Rate", "ui/button_rate", {0.86f, y, 0}, size),
        MakeButton<CreditsButton>(pages[0], "Credits", "ui/button_credits", {1.72f, y, 0}, size)};
    for (UIButton* b : row) b->isIgnoreScreen = true;
    BuildSongList(pages[0]);
    BuildMyMusic(pages[0]);
    BuildTitleMenuPages(pages[0], pages[1], pages[2], pages[4]);
    BuildCalibrationPage(pages[3]);

    // 5: the flash that comes before the badge page.
    GameObject* flash = Node(pages[5], "Flash", {0, 0, 1});
    Cover(*flash, Color(1, 1, 1, 0.85f));
    flash->AddComponent<Flash>();  // blinks in the colour cycle's first colour
}

// Over every screen: the trophy banner and the game services' own screens.
void BuildOverlays(Transform* root) {
    GameObject* overlay = Node(root, "Overlay", {0, 0, 5});
    overlay->transform()->SetLocalScale({kScreenScale, kScreenScale, 1});

    GameObject* banner = Node(overlay->transform(), "TrophyHint", {0, 1.6f, 0});
    auto* panel = banner->AddComponent<SpriteRenderer>();
    panel->sprite = Library::Art("ui/banner_panel");
    panel->color = Color(0, 0, 0, 0.7f);
    panel->sortingOrder = 300;
    const Vector2 art = panel->sprite ? panel->sprite->size() : Vector2{1, 1};
    banner->transform()->SetLocalScale(
        {4.3f / std::max(art.x, 1e-3f), 1.0f / std::max(art.y, 1e-3f), 1});
    auto* hint = banner->AddComponent<TrophyHint>();
    hint->sfx = Library::Sfx("trophy_banner");
    // The texts keep their own size whatever the banner's scale.
    const Vector3 inv{1.0f / banner->transform()->localScale().x,
                      1.0f / banner->transform()->localScale().y, 1};
    TextMesh* one = Label(banner->transform(), "LineOne", "", {0, 0.16f * inv.y, -0.1f}, 0.05f);
    one->transform()->SetLocalScale(inv);
    one->sortingOrder = 301;
    TextMesh* two = Label(banner->transform(), "LineTwo", "", {0, -0.14f * inv.y, -0.1f}, 0.075f);
    two->transform()->SetLocalScale(inv);
    two->sortingOrder = 301;
    hint->textMeshLineOne = one;
    hint->textMeshLineTwo = two;

    GameObject* services = Node(overlay->transform(), "ServicesScreen", {0, 0, -1});
    services->AddComponent<ServicesScreen>()->openSfx = Library::Sfx("button_release_0");
}

void BuildUICamera(GameObject& root) {
    auto* cam = root.AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5.0f;
    cam->depth = 1.0f;
    cam->clearFlags = CameraClearFlags::Depth;
    // The same box as the world's cameras on a window of another shape.
    root.AddComponent<CameraRectFixedByBanner>();
    const int ui = LayerMask::NameToLayer("UI");
    cam->cullingMask = 1u << static_cast<uint32_t>(ui);
    // Far to the side of the playfield: what the UI camera sees never mixes with the world's
    // objects, whichever camera or query looks.
    root.transform()->SetPosition({1000, 0, -10});
    auto* manager = root.AddComponent<UIManager>();
    root.AddComponent<ButtonFocus>();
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
    // Black drawn by alpha blending: the default particle material adds light, and added
    // black shows nothing.
    MaterialRef fadeMaterial = Library::Shared("viewFade", "Particles/Alpha Blended");
    fadeMaterial->SetMainTexture(Texture::White());
    ps->SetSharedMaterial(fadeMaterial);
    ps->shape.enabled = false;
    manager->fadeToAlpha = ps;
    BuildPlayScreen(root.transform());
    BuildTitleScreen(root.transform());
    BuildCreditsScreen(root.transform());
    BuildOverlays(root.transform());
    SetLayerRecursive(&root, ui);
}

}  // namespace

void RegisterUi() {
    Resources::Register("Prefabs/UI/UICamera", BuildUICamera);
}

}  // namespace content
