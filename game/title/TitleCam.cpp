/*
 * Runs a title visit from arrival to departure. Awake puts the shared state in order and settles
 * the music, then Start launches TitleUI, the coroutine that carries the visit through camera
 * move, advert, scores, trophy unlocks and the wait for a start. Tap and TitleUI meet through two
 * flags: TitleUI raises isInputable once the arrival is over, Tap may then set isStart, and
 * TitleUI, polling it every frame, plays the departure and lets the next scene in. Meanwhile
 * Update serves the keys and the theme colour, and LateUpdate keeps the title page's layer in step
 * with the current page.
 */
#include "game/title/TitleCam.h"

#include "game/gameplay/ScenePreloader.h"
#include "game/general/SceneTable.h"
#include "game/menu/AudioCalibration.h"

#include "game/boot/CreditsPageController.h"
#include "game/boot/Loading.h"
#include "game/custom/CustomSongs.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/AdsManager.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyManager.h"
#include "game/services_ui/RateButton.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleScore.h"
#include "game/ui/ButtonFocus.h"
#include "game/ui/UIManager.h"
#include "game/visual/CameraRectFixedByBanner.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/GameQualitySetting.h"
#include "native_bridge/VK_APIController.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

void TitleCam::Awake() {
    instance = this;
    UIManager::SwitchUI(UIType::Title, 0);
    TrophyManager::Initialize();
    TrophyManager::CheckTrophyAll(true);
    // The moves and waits below grow by frame time x time scale, so a scale left at 0 would keep
    // them from ever finishing.
    Time::timeScale = 1.0f;
    if (PlayerBehavior* p = PlayerBehavior::instance) p->InitPerformer(false);
    // The shared players wake before the first title's voice: asleep since the logo, the
    // effects player would refuse it and the greeting would never be heard.
    AssetHolder* holder = AssetHolder::instance;
    if (holder) holder->AwakeContoller();
    // The flag drops inside the block, so a later title skips both the greeting and the advert
    // cooldown refresh.
    if (Loading::firstTime) {
        if (PlayerPerformer* perf = PlayerBehavior::performer;
            perf && perf->gameTitleVoice && Sfx::player)
            Sfx::player->PlaySFX(perf->gameTitleVoice);
        Loading::firstTime = false;
        AdsManager::RefreshCD();
    }
    if (Music::player && Music::player->filter) Music::player->filter->SetEnabled(true);
    if (gameOverSfx && Sfx::player) Sfx::player->PlaySFX(gameOverSfx, 0.7f);
    // A random pick is left out while unlocks are pending, because UnlockAnimation chooses the
    // song itself, and while a custom song is active, so that the player's choice stands.
    if (Music::player && !Music::player->isLoop && TrophyManager::trophiesReadyToUnlock.empty() &&
        !CustomSongs::IsActive())
        Music::player->RandomSong();
    // A new player (or one who has just deleted their data) starts on a song that plays.
    if (Music::player) Music::player->PickStartSong();
}

void TitleCam::OnDestroy() {
    // Only the current holder clears the pointer: if another title has already taken it in Awake,
    // this late destruction must not wipe it.
    if (instance == this) instance = nullptr;
}

void TitleCam::Start() {
    isGotoCredits = false;
    StartCoroutine("TitleUI", TitleUI());
}

// Sets isStart only when every gate agrees: the song is open, the title's first page is current,
// the pointer lies in the start band and the arrival has ended. The scene change itself is left to
// TitleUI, which is waiting for the flag.
void TitleCam::Tap() {
    const int q = Music::player ? Music::player->que : 0;
    // A song of the player's own is always open, whichever theme it plays in.
    const bool held = CustomSongs::IsActive() || TrophyManager::IsSongTrophyHeld(q);
    if (!held) return;
    if (UIManager::currentLayer != 0 || UIManager::currentState != UIType::Title) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    const float vy = cam->ScreenToViewportPoint(Input::mousePosition()).y;
    if (!InStartBand(vy) || !isInputable) return;
    isStart = true;
}

Routine TitleCam::WaitForExactTime(float time) {
    co_await TitleScore::WaitForExactTime(time);
}

// Moves an object from `from` to `to` over `duration`, one step a frame, starting at progress 0.
// The end is tested before the curve is evaluated, so a long last frame cannot carry the object
// past its goal: it is put exactly on `to`. If the object disappears between frames, the routine
// simply ends.
Routine TitleCam::EasingCoroutine(Ref<GameObject> t, Vector3 from, Vector3 to, float duration,
                                  Ease easeType, float overshoot) {
    float p = 0.0f;
    for (;;) {
        if (!t) co_return;
        if (p >= 1.0f) {
            t->transform()->SetPosition(to);
            co_return;
        }
        const float e = EaseEvaluate(easeType, p, overshoot);
        t->transform()->SetPosition(from + (to - from) * e);
        co_await NextFrame();
        p += Time::deltaTime * Time::timeScale / duration;
    }
}

Routine TitleCam::TitleUI() {
    // The resting place must be read before the move starts, since the move begins 10 units below
    // it.
    const Vector3 placed = transform()->position();
    StartCoroutine(EasingCoroutine(gameObject(), placed + Vector3::down() * 10.0f, placed, 1.5f,
                                   Ease::OutElastic, 1.7f));
    // Input stays shut until the scores and unlocks below have finished.
    isInputable = false;
    PlayerController::Playable = true;

    // Coming back from the credits uses up the flag and skips the advert; without a network the
    // advert is skipped as well. Otherwise the arrival waits until the advert routine ends.
    if (CreditsPageController::cameFromCredits) {
        CreditsPageController::cameFromCredits = false;
    } else if (Application::internetReachability() != NetworkReachability::NotReachable) {
        Coroutine ads = AdsManager::CallInterstitialAds();
        co_await ads;
    }

    // A local copy is needed because ScoreAnimation clears TitleScore::isTopScored, while the
    // rating test further down still has to know.
    bool isTopScore = false;
    if (TitleScore::isTopScored) {
        if (highScoreAlphaFadeOutPar) highScoreAlphaFadeOutPar->Play();
        isTopScore = true;
        AdsManager::isBigBody = false;
        if (TitleScore* ts = TitleScore::instance) {
            // A record is awaited to its end, so that no unlock animation runs over it. In the
            // other branch the handle is dropped and the scores fade in alongside the unlock
            // check.
            Coroutine score = ts->ScoreAnimation();
            co_await score;
        }
        co_await CheckIfTrophyUnlocked();
    } else {
        if (TitleScore* ts = TitleScore::instance) ts->ScoreAnimation();
        co_await CheckIfTrophyUnlocked();
    }

    // The rating request needs a new record on this visit and a best single-game score of at least
    // 75: a record of 74 does not ask. The key is stored before the popup opens, so it is asked
    // once for as long as the key is kept.
    if (isTopScore && TrophyManager::GetDataValue(TrophyManager::DataType::ScoreInOneGame) >= 75 &&
        !PlayerPrefs::HasKey("Rated")) {
        PlayerPrefs::SetString("Rated", "Y");
        RateButton::OnRateUsPopUp();
    }
    co_await NextFrame();

    // From here Tap can succeed; the switch on the next line starts the prompt blinking at the
    // same moment.
    isInputable = true;
    if (TitleScore* ts = TitleScore::instance) ts->tapToStartSwitch = true;
    UIManager::SwitchUI(0);
    AdsManager::ShowBadgeIfAvailable(false);
    CameraRectFixedByBanner::UpdateRect();

    while (!isStart) co_await NextFrame();

    // Subtracting a downward vector moves up: the camera came in from 10 units below and leaves to
    // 10 units above.
    const Vector3 at = transform()->position();
    StartCoroutine(
        EasingCoroutine(gameObject(), at, at - Vector3::down() * 10.0f, 0.35f, Ease::InBack, 3.0f));
    if (fragile) {
        GameObject* f = fragile->gameObject();
        StartCoroutine(EasingCoroutine(f, at, f->transform()->position() + Vector3::up() * 3.0f,
                                       0.35f, Ease::InBack, 1.7f));
    }
    if (gameStartSfx && Sfx::player) Sfx::player->PlaySFX(gameStartSfx, 0.7f);
    if (isGotoCredits) {
        // The load starts with activation held back, so the scene can be read in while the
        // departure plays; the last line of the routine releases it.
        ScenePreloader::LoadScene(kCreditsScene, false);
        if (Camera* cam = Camera::main()) CreditsPageController::bgColor = cam->backgroundColor;
        if (creditsSfx && Sfx::player) Sfx::player->PlaySFX(creditsSfx);
    } else {
        ScenePreloader::LoadScene(PlaySceneIndex(Music::player ? Music::player->que : 1), false);
        if (PlayerPerformer* perf = PlayerBehavior::performer)
            if (const Clip* c = PlayerBehavior::ShortPick(perf->gameStartVoice); c && Sfx::player)
                Sfx::player->PlaySFX(*c, 2.0f);
    }
    if (fadeToFull) fadeToFull->Play();
    // Slightly longer than the 0.35 s moves above, so they are over before the new scene may take
    // the screen.
    co_await WaitForExactTime(0.36f);
    if (ScenePreloader::async) ScenePreloader::async->allowSceneActivation = true;
}

// Plays the pending unlocks one after another, front first. With two entries: 1 s of delay, the
// first animation, 0.4 s, the second animation, and no delay after it. An empty list costs no
// time.
Routine TitleCam::CheckIfTrophyUnlocked() {
    auto& list = TrophyManager::trophiesReadyToUnlock;
    if (!list.empty()) {
        co_await WaitForExactTime(1.0f);
        while (!list.empty()) {
            if (TitleScore* ts = TitleScore::instance; ts && ts->tapToStart)
                ts->tapToStart->color = Color::white();
            co_await UnlockAnimation(list.front());
            // Other code can run during the awaited animation, so the list is tested again before
            // its front is removed.
            if (!list.empty()) list.erase(list.begin());
            if (!list.empty()) co_await WaitForExactTime(0.4f);
        }
    }
    list.clear();
}

// Shows the unlocked song on the card before the effect plays. A custom song has to be dropped
// first, so that the card can turn to the trophy's song.
Routine TitleCam::UnlockAnimation(int id) {
    CustomSongs::Deactivate();
    // Trophy ids count from 0 and songs from 1: trophy 0 selects song 1.
    if (Music::player) Music::player->que = id + 1;
    if (SongSwitcher* sw = SongSwitcher::instance) sw->SwitchSong();
    co_await WaitForExactTime(0.2f);
    co_await WaitForExactTime(0.6f);
    if (SongSwitcher* sw = SongSwitcher::instance) co_await sw->PlayUnlockVFX();
}

bool TitleCam::TitlePageShown() {
    return UIManager::currentState == UIType::Title && UIManager::currentLayer == 0;
}

void TitleCam::RefreshTitlePageLayer() {
    Camera* cam = GetComponent<Camera>();
    if (!cam) return;
    // Layer 10 gives the bit 1 << 10 = 1024. Only this bit changes, so the camera's other layers
    // stay as they were set.
    const uint32_t bit = 1u << static_cast<uint32_t>(kTitlePageLayer);
    cam->cullingMask = TitlePageShown() ? (cam->cullingMask | bit) : (cam->cullingMask & ~bit);
}

// The mask is worked out afresh from the current page every time, so code that switches pages need
// not tell the camera.
void TitleCam::LateUpdate() {
    RefreshTitlePageLayer();
}

void TitleCam::Update() {
    // Counts in unscaled time, so the window for the second back press does not stretch with the
    // time scale.
    leaveAppCD -= Time::unscaledDeltaTime;
    if (ColorChanger* cc = ColorChanger::instance()) {
        cc->colorAngleTo += cc->v * Time::deltaTime * Time::timeScale * 0.5f;
        if (text) text->color = cc->colorA;
        if (textPar)
            textPar->main.startColor = Color(cc->colorA.r, cc->colorA.g, cc->colorA.b, 0.15f);
    }
    // Return taps like Space while no button holds the focus (a focused one takes it).
    const bool focus = ButtonFocus::HasFocus();
    // The first matching case wins, from the innermost state outwards: button focus, calibration
    // page, any other page, then quitting. On the first page one press shows the notice and opens
    // a 1.5 s window; a second press inside it quits, a later one shows the notice again.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        if (focus && UIManager::currentLayer == 0) {
            ButtonFocus::Clear();  // back from the buttons to the song card
        } else if (UIManager::currentLayer == AudioCalibration::kLayer) {
            UIManager::SwitchUI(1);  // back to the options it was opened from
        } else if (UIManager::currentLayer != 0) {
            UIManager::SwitchUI(0);
        } else if (leaveAppCD > 0.0f) {
            Application::Quit();
        } else {
            QuokilAPIs::VK_APIController::ShowToastMessage(
                "Press Back Button again to quit the app");
            leaveAppCD = leaveAppCDMax;
        }
    }
    if (Input::GetKeyDown(KeyCode::Space) || (Input::GetKeyDown(KeyCode::Return) && !focus)) Tap();
    if (Input::GetKeyDown(KeyCode::Z)) TrophyManager::UnlockAll();
}

}  // namespace game
