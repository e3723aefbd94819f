/*
 * Carries a run from set-up to its end. Awake begins loading the title scene, Start places the
 * player and the platforms held by AssetHolder under the scroll root, and Update lowers that root
 * and watches for the fall. A fall starts ContinueCheck, which either puts the player back into
 * play or calls OnGameOver; that records the run, returns the shared objects to the holder and
 * lets the title scene activate. PlayerController::Playable is the gate throughout: falls are
 * detected only while it is set, and the pause keys change meaning with it.
 */
#include "game/gameplay/GameController.h"

#include "game/analytics/AnalyticsManager.h"
#include "game/custom/CustomSongs.h"
#include "game/gameplay/HotSpot.h"
#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/Plat.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/RigidbodySineBehavior.h"
#include "game/gameplay/ScenePreloader.h"
#include "game/gameplay/TextController.h"
#include "game/gameplay/Tuning.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/general/RunHistory.h"
#include "game/music/AudioEffectBehavior.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/progression/ServiceHelper.h"
#include "game/progression/TrophyManager.h"
#include "game/title/TitleScore.h"
#include "game/ui/PlayOverlays.h"
#include "game/ui/UIManager.h"
#include "game/visual/CameraShake.h"
#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

namespace {
Ref<GameObject> gScrollRoot;

void SetLowPass(bool on) {
    if (Music::player && Music::player->filter) Music::player->filter->SetEnabled(on);
}
void SetShake(bool on) {
    if (CameraShake::script) CameraShake::script->SetEnabled(on);
}
}  // namespace

// Null before a root is set and when no object is tagged Scroll, so callers have to test it or
// accept a null parent.
Transform* GameController::ScrollRoot() {
    return gScrollRoot ? gScrollRoot->transform() : nullptr;
}
void GameController::SetScrollRoot(Transform* t) {
    gScrollRoot = t ? t->gameObject() : nullptr;
}

// From 30 points up the best score no longer matters; from 25 to 29 the score must also beat 33 %
// of it. Once a continue has been used, no score earns another.
bool GameController::IsContinueEligible(int score, int best, bool continuedOnce) {
    // The product is taken in floating point: 0.33 x 75 = 24.75 lets 25 through, 76 does not.
    const bool good =
        (score > 24 && static_cast<float>(best) * 0.33f < static_cast<float>(score)) || score >= 30;
    return good && !continuedOnce;
}

void GameController::Awake() {
    script = this;
    ScenePreloader::LoadScene(kTitleScene, false);
    mainCam = Camera::main();
    isContinuedOnce = false;
    if (PlayerBehavior* p = PlayerBehavior::instance) p->isFocus = true;
}

void GameController::OnDestroy() {
    if (script == this) script = nullptr;
}

void GameController::Start() {
    UIManager::SwitchUI(UIType::Play, 0);
    // OnGameOver subtracts this from the frame it runs in to get the run's length in frames.
    RunHistory::runStartFrame = Engine::Instance().frame();
    GameObject* scroll = GameObject::FindWithTag("Scroll");
    // The root has to be known before the player and platforms are parented to it below.
    SetScrollRoot(scroll ? scroll->transform() : nullptr);
    // A zero score also holds the playfield still: Update scrolls only once the first point is
    // made.
    LevelDesign::score = 0;
    LevelDesign::hotspotCount = 0;
    isInterrupted = false;

    TrophyManager::AddDataValue(TrophyManager::DataType::TotalPlayTimes, 1);
    TrophyManager::CheckTrophyAll(false);

    AssetHolder* holder = AssetHolder::instance;
    if (holder)
        for (auto& bar : holder->audioVisualizer)
            if (bar) {
                // The visualizer bars are flattened here, before they are switched on further
                // down, so they do not appear at the height left from earlier.
                Vector3 s = bar->transform()->localScale();
                bar->transform()->SetLocalScale({s.x, 0.01f, s.z});
            }

    ThemeManager* theme = ThemeManager::script;
    if (theme && theme->childToGameController)
        theme->childToGameController->transform()->SetParent(transform());

    // The holder's player is preferred; the static instance serves only when there is no holder.
    PlayerBehavior* player = holder ? holder->player.get() : PlayerBehavior::instance.get();
    if (player) {
        player->Init();
        float s = AdsManager::isBigBody ? PlayerTuning::kBodySize * 1.5f : PlayerTuning::kBodySize;
        player->transform()->SetLocalScale({s, s, s});
        player->transform()->SetParent(ScrollRoot());
        if (theme) {
            if (theme->stompPar) theme->stompPar->transform()->SetParent(ScrollRoot());
            theme->Initialize();
        }
        // Activated last, once the player has been initialised, sized and parented.
        player->gameObject()->SetActive(true);
    }
    if (holder)
        for (auto& bar : holder->audioVisualizer)
            if (bar) bar->gameObject()->SetActive(true);

    // Starts at -1 and grows only for platforms that exist, so IDs run 0, 1, 2 without gaps even
    // if the holder's list has empty places.
    LevelDesign::SumPlatID = -1;
    if (holder) {
        for (int i = 1;
             i <= LevelTuning::kPlatformCount && i <= static_cast<int>(holder->plats.size()); ++i) {
            Plat* plat = holder->plats[static_cast<size_t>(i - 1)];
            if (!plat) continue;
            LevelDesign::SumPlatID += 1;
            plat->gameObject()->SetActive(true);
            plat->gameController = this;
            plat->transform()->SetParent(ScrollRoot());
            if (plat->hotSpotScript) plat->hotSpotScript->SetAvailable(false);
            plat->platID = LevelDesign::SumPlatID;
            if (RigidbodySineBehavior* sin = plat->sin) {
                sin->progress = 0.0f;
                // The first platform alone gets no magnitude, unlike the ones above it.
                sin->magnitude = i == 1 ? 0.0f : 1.0f;
                sin->period = i == 1 ? 1.0f : 1.2317073f;
            }
            // LevelDesign scores a landing only on a platform not yet stomped, so landing on the
            // first one earns nothing and does not start the scroll.
            if (i == 1) plat->isStomped = true;
            plat->transform()->SetLocalScale({2.5f, 0.5f, 0.5f});
            // The first platform stands two spacings up, the second three, and so on.
            plat->transform()->SetPosition(
                {0.0f, LevelTuning::kPlatformSpacing * static_cast<float>(i + 1), -1.0f});
        }
    }
}

void GameController::Update() {
    LevelDesign* level = LevelDesign::script;
    // During a combo LevelDesign moves the scroll root itself and carries the player, so both the
    // scroll and the fall test stand aside.
    const bool combo = level && level->comboEffectPlaying;
    Transform* root = ScrollRoot();
    if (root && !combo && LevelDesign::score != 0)
        root->SetPosition(
            root->position() -
            Vector3(0,
                    LevelTuning::kScrollSpeed * LevelDesign::DifficultyTimeScale * Time::deltaTime,
                    0));

    PlayerBehavior* player = PlayerBehavior::instance;
    // ContinueCheck clears Playable as it begins, which keeps this test from starting it again on
    // the following frames.
    if (player && player->transform()->position().y <= 0.25f && !combo &&
        PlayerController::Playable)
        StartCoroutine("ContinueCheck", ContinueCheck());

    // Pause (a gamepad's Start) pauses and, on the pause page, resumes.
    if (Input::GetKeyDown(KeyCode::Pause)) {
        if (PlayerController::Playable)
            GamePlayPauseFilter::PauseGame();
        else if (UIManager::currentState == UIType::Play &&
                 UIManager::currentLayer == GamePlayPauseFilter::kPausePage)
            GamePlayPauseFilter::ResumeGame();
    }
    // Escape works in two steps: during play it pauses, and pressed while play is stopped it ends
    // the run.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        if (PlayerController::Playable) {
            GamePlayPauseFilter::PauseGame();
        } else {
            GamePlayPauseFilter::ResumeGame();
            // Set before OnGameOver, which copies it into the run history and the analytics event.
            isInterrupted = true;
            OnGameOver();
        }
    }
}

// Handles one fall. An ineligible one goes straight to OnGameOver; an eligible one waits for the
// continue panel's countdown and then reads the answer from isContinue.
Routine GameController::ContinueCheck() {
    PlayerController::Playable = false;
    if (PlayerBehavior* p = PlayerBehavior::instance) p->isFocus = false;
    SetShake(false);
    SetLowPass(true);

    // Read before OnGameOver can store a new best, so the run is judged against the earlier one.
    const int best = PlayerPrefs::GetInt("Score", 0);
    const bool eligible = IsContinueEligible(LevelDesign::score, best, isContinuedOnce);
    if (PlayerPerformer* perf = PlayerBehavior::performer)
        if (const Clip* c = PlayerBehavior::ShortPick(perf->gameOverVoice); c && Sfx::player)
            Sfx::player->PlayVoice(*c);
    if (gameoverSfx && Sfx::player) Sfx::player->PlaySFX(gameoverSfx);

    if (!eligible) {
        OnGameOver();
        co_return;
    }
    UIManager::SwitchUI(kContinuePage);
    if (ContinuePanel* panel = ContinuePanel::Instance()) co_await panel->StartCountDown();
    UIManager::SwitchUI(0);
    SetShake(true);
    if (!isContinue) {
        OnGameOver();
    } else {
        if (PlayerBehavior* p = PlayerBehavior::instance) {
            // Lifts the player well above the fall line at 0.25; left below it, the player would
            // trigger another fall as soon as Playable is set again.
            p->transform()->SetPosition({0.0f, 3.5f, 0.0f});
            // The same call a caught hot spot makes, here with the current platform, so the player
            // comes back through a combo.
            p->OnHotSpot(LevelDesign::ThisPlat);
        }
        if (continueSfx && Sfx::player) Sfx::player->PlaySFX(continueSfx);
        // Makes the next fall of this run ineligible.
        isContinuedOnce = true;
        co_await NextFrame();
        GamePlayPauseFilter::ResumeGame();
        AdsManager::RefreshCD();
    }
    PlayerController::Playable = true;
    if (PlayerBehavior* p = PlayerBehavior::instance) p->isFocus = true;
    LevelDesign::comboBoost = 0;
}

// Order matters: scores and song are recorded first, then the objects that must outlast the scene
// are detached or packed, and only then may the title scene take over.
void GameController::OnGameOver() {
    // The best before this run; the event below reports it as the top score even when this run
    // beats it.
    const int best = PlayerPrefs::GetInt("Score", 0);
    RunHistory::runs.push_back(
        {LevelDesign::score, LevelDesign::hotspotCount, isContinuedOnce, isInterrupted,
         Engine::Instance().frame() - RunHistory::runStartFrame,
         Music::player ? Music::player->que : 0,
         CustomSongs::IsActive() ? CustomSongs::active->entry.hash : std::string()});
    AnalyticsManager::LogCustomEvent(
        "GameOver",
        {{"Score", LevelDesign::score},
         {"TotalPlayTime", TrophyManager::GetDataValue(TrophyManager::DataType::TotalPlayTimes)},
         {"TotalHotSpot", LevelDesign::hotspotCount},
         {"TopScore", best},
         {"IsInterrupt", std::string(isInterrupted ? "True" : "False")},
         {"Version", std::string("4G_1A")}});

    if (Music* m = Music::player; m && m->audioSoruce) m->StoreResumeTime(m->audioSoruce->time());
    CustomSongs::RecordScore(LevelDesign::score);

    // A child is destroyed together with its parent, so the theme and the crown are taken out of
    // this scene's hierarchy.
    if (ThemeManager* theme = ThemeManager::script) theme->transform()->SetParent(nullptr);
    if (TextController* tc = TextController::script; tc && tc->crown)
        tc->crown->transform()->SetParent(nullptr);

    AssetHolder* holder = AssetHolder::instance;
    PlayerBehavior* player = holder ? holder->player.get() : PlayerBehavior::instance.get();
    // Start put the player under the scroll root; packing returns it to the holder, where the next
    // run looks for it. The platforms follow below.
    if (holder && player) holder->Pack(player->transform());

    TrophyManager::SetDataValue(TrophyManager::DataType::ExactHundred, LevelDesign::score);
    // Equalling the best does not count as a new top score.
    if (best < LevelDesign::score) {
        PlayerPrefs::SetInt("Score", LevelDesign::score);
        TitleScore::isTopScored = true;
    }
    ServiceHelper::ReportHighScore();
    if (player) player->Packed();
    if (holder) {
        for (auto& plat : holder->plats)
            if (plat) {
                plat->gameObject()->SetActive(false);
                holder->Pack(plat->transform());
            }
        for (auto& bar : holder->audioVisualizer)
            if (bar) bar->gameObject()->SetActive(false);
    }
    // Time scale and physics step are global and outlast the scene, so both go back to full speed,
    // with a step of 0.03 s, before the title shows.
    Time::timeScale = 1.0f;
    Time::fixedDeltaTime = Time::timeScale * 0.03f;
    // Kept for last, since this scene may be replaced once activation is allowed.
    if (ScenePreloader::async) ScenePreloader::async->allowSceneActivation = true;
}

// Losing focus only takes control away; the pause comes when focus returns, so play does not run
// on before the player is ready.
void GameController::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        GamePlayPauseFilter::PauseGame();
    } else {
        PlayerController::Playable = false;
        if (PlayerBehavior* p = PlayerBehavior::instance) p->isFocus = false;
    }
}

}  // namespace game
