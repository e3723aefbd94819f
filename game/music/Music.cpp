#include "game/music/Music.h"

#include "game/music/SoundVolumes.h"

#include <cmath>

#include "game/custom/CustomSongs.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/general/RunHistory.h"
#include "game/progression/TrophyManager.h"
#include "game/visual/CameraShake.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/Comfort.h"
#include "game/visual/GameQualitySetting.h"
#include "game/visual/ThemeManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMixerSnapshot.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/PlayerPrefs.h"

namespace game {

using namespace platform;

namespace {
// value := value + (target - value) x clamp01(1 - rate^e)
float Approach(float value, float target, float rate, float e) {
    return value + (target - value) * Mathf::Clamp01(1.0f - std::pow(rate, e));
}
float SafeScale() {
    return Time::timeScale > 0 ? Time::timeScale : 1e-6f;
}
bool SongLocked(int q) {
    return !IsSongNumber(q) || TrophyManager::trophies[static_cast<size_t>(q - 1)] == 0;
}
}  // namespace

void Music::Awake() {
    player = this;
    audioSoruce = GetComponent<AudioSource>();
    progress.fill(0.0f);
    que = Random::Range(1, kSongCount);
    PickStartSong();
    // A song of the player's own chosen before the first scene plays in its theme.
    if (CustomSongs::IsActive()) que = CustomSongs::active->look.theme;
    filter = GetComponent<AudioLowPassFilter>();
    filterValueCurrent = filterValue;
    RereshMuteState();
    SoundVolumes::Apply();
    DontDestroyOnLoad(gameObject());
}

void Music::OnDestroy() {
    if (player == this) player = nullptr;
}

bool Music::isMute() const {
    return PlayerPrefs::GetInt(PP_MuteKey, 0) == 1;
}
void Music::SetIsMute(bool v) {
    PlayerPrefs::SetInt(PP_MuteKey, v ? 1 : 0);
}

void Music::RereshMuteState() {
    const bool m = isMute();
    if (auto& s = m ? mute : unMute) s->TransitionTo(0.0f);
    if (audioSoruce) audioSoruce->mute = m;
}

void Music::SwitchMute() {
    if (isMute()) {
        SetIsMute(false);
        if (unMute) unMute->TransitionTo(0.0f);
    } else {
        SetIsMute(true);
        if (mute) mute->TransitionTo(0.0f);
    }
    if (audioSoruce) audioSoruce->mute = isMute();
}

void Music::Init() {
    if (ColorChanger* cc = ColorChanger::instance())
        cc->colorC = cc->GetColor(cc->colorMaxLength,
                                  cc->colorAngleNow + 120.0f * static_cast<float>(colorSwitch));
    StartCoroutine(EnsureMusicIsPlay());
}

bool Music::IsPlaying() const {
    return audioSoruce && audioSoruce->isPlaying();
}

bool Music::NoRunPlayedYet() {
    return PlayerPrefs::GetInt(TrophyManager::KeyName(TrophyManager::DataType::TotalPlayTimes),
                               0) <= 0;
}

void Music::PickStartSong() {
    if (!NoRunPlayedYet()) return;
    // Song 1 is everyone's even before its trophy has been written on the first title.
    que = 1;
    for (int q = 1; q <= kSongCount; ++q)
        if (!SongLocked(q)) {
            que = q;
            break;
        }
}

void Music::NextSong() {
    const int last = static_cast<int>(progress.size()) - 1;
    que = que >= last ? 1 : que + 1;
}

void Music::PreviousSong() {
    const int last = static_cast<int>(progress.size()) - 1;
    que = que <= 1 ? last : que - 1;
}

void Music::RandomSong() {
    const int old = que;
    const int n = Random::Range(0, static_cast<int>(progress.size()));
    // At least one song is always unlocked; the guard only stops a loop over a broken store.
    auto nextUnlocked = [this] {
        NextSong();
        for (int guard = 0; guard < 16 && SongLocked(que); ++guard) NextSong();
    };
    for (int i = 0; i < n + 1; ++i) nextUnlocked();
    if (que == old) nextUnlocked();
}

Routine Music::EnsureMusicIsPlay() {
    for (;;) {
        AudioSource* src = audioSoruce;
        if (src && !src->isPlaying() && src->clip()) {
            src->Play();
            src->SetTime(ResumeTime());
        }
        co_await NextFrame();
    }
}

float Music::ResumeTime() const {
    if (CustomSongs::IsActive()) return CustomSongs::ResumeTime();
    return que >= 0 && que < static_cast<int>(progress.size()) ? progress[static_cast<size_t>(que)]
                                                               : 0.0f;
}

void Music::StoreResumeTime(float seconds) {
    if (CustomSongs::IsActive())
        CustomSongs::StoreResumeTime(seconds);
    else if (que >= 0 && que < static_cast<int>(progress.size()))
        progress[static_cast<size_t>(que)] = seconds;
}

float Music::SizeKeepingAvatarInView(const Camera& cam) {
    PlayerBehavior* p = PlayerBehavior::instance;
    if (!p || !p->gameObject()->activeInHierarchy()) return 0.0f;
    // The avatar's ring reaches about 0.6 above its centre, and a little air above it keeps
    // it off the edge. A combo lifts it above the resting view's top (its climb overshoots
    // the spot it is lifted to): then the view widens to hold it, as far as kWidestView.
    // Measured from where the camera stands, without the shake's jolt: a view that widened and
    // narrowed with every jolt would pump the whole playfield.
    float camY = cam.transform()->position().y;
    if (const auto* shake = cam.GetComponent<CameraShake>()) camY -= shake->last.y;
    const float top = p->transform()->position().y + 0.6f + 0.15f - camY;
    return std::min(top, kWidestView);
}

float Music::NextViewSize(float size, float pulse, float keepInView, float k) {
    // Never narrower than what keeps the avatar in view: the view follows its climb as
    // smoothly as the avatar moves.
    if (size <= keepInView) return keepInView;
    const float t = std::max(pulse, keepInView);
    // Wider than at rest (the avatar was high): ease back in at the pulse's own rate, without
    // the beat's snap, which would jump the whole playfield.
    // It settles at rest when the pulse stands there too (silence).
    if (size > kRestingView) {
        const float next = size + (t - size) * k;
        return next < kRestingView + 0.001f ? std::min(next, kRestingView) : next;
    }
    // At rest: a beat snaps the view in; between beats it swells back out.
    if (size > t) return t;
    size += (kRestingView - size) * k;
    size += (t - size) * k;
    return size;
}

float Music::PulseSize(float s) {
    return std::max(4.0f - 0.004f * (2.0f * s) * (2.0f * s), 3.6363635f);
}

void Music::Update() {
    const float dt = Time::deltaTime;
    // 1. The low-pass filter glides at real-time speed.
    if (PlayerBehavior::instance && filter) {
        const float target = filter->IsEnabled() ? filterValue : 21000.0f;
        filterValueCurrent = target;
        filter->cutoffFrequency =
            Approach(filter->cutoffFrequency, target, 0.9f, 60.0f * dt / SafeScale());
    }
    SpectrumStuff();
}

void Music::SpectrumStuff() {
    const float dt = Time::deltaTime;
    // 1. Pitch follows the state of the game.
    if (AudioSource* src = audioSoruce) {
        if (GameController::script) {
            if (PlayerController::Playable)
                src->pitch = Approach(src->pitch, 1.0f, 0.9f, 60.0f * dt);
            else
                src->pitch = Approach(src->pitch, 0.1f, 0.9f, 60.0f * dt / SafeScale());
        } else {
            src->pitch = Approach(src->pitch, 0.5f, 0.9f, 60.0f * dt);
        }
    }
    // 2. The spectrum of everything playing.
    AudioListener::GetSpectrumData(spectrum.data(), 64, 0);

    // 3-4. Smoothing of the bars and the theme's bloom.
    if (ThemeManager* theme = ThemeManager::script) {
        PlayerBehavior* p = PlayerBehavior::instance;
        Bloom* bloom = theme->bloom;
        if (p && p->slowMotion) {
            smooth = dt * spectrum[5] * 0.02f * 4.0f * 120.0f * theme->smoothRatio;
            if (bloom) bloom->SetEnabled(false);
        } else {
            if (bloom) bloom->SetEnabled(true);
            smooth = dt * spectrum[5] * 4.0f * 120.0f * theme->smoothRatio;
        }
        if (GameQualitySetting::CurrentQuality() != GameQualitySetting::Quality::High && bloom)
            bloom->SetEnabled(false);
    }
    // 5. Beat: bin 0 rising by 0.2 or more switches colour C by a third of the circle.
    bool isBeat = spectrum[0] - beat >= 0.2f;
    if (isBeat) lastSpectrumBeat = Time::realtimeSinceStartup;
    // A player's own song may have beats the spectrum's rule misses (soft drums, a bass below
    // bin 0's reach): while the rule finds none, the song's analysed beats switch the colour.
    if (AudioSource* src = audioSoruce;
        src && CustomSongs::IsActive() && CustomSongs::clip && src->clip() == CustomSongs::clip) {
        const float now = src->time();
        if (!isBeat && Time::realtimeSinceStartup - lastSpectrumBeat > kBeatFallbackAfter &&
            CustomSongs::BeatBetween(lastSongTime, now))
            isBeat = true;
        lastSongTime = now;
    }
    if (isBeat) {
        colorSwitch = (colorSwitch + 1) % 3;
        ++RunHistory::beats;
        if (ColorChanger* cc = ColorChanger::instance())
            cc->SetBeatColor(cc->GetColor(
                cc->colorMaxLength, cc->colorAngleNow + 120.0f * static_cast<float>(colorSwitch)));
    }
    // 6-7.
    strengh = 0.0f;
    for (int i = 0; i < 48; ++i) strengh += spectrum[static_cast<size_t>(i)];
    beat = spectrum[0];
    // 8. The camera pulse.
    mainCam = Camera::main();
    if (Camera* cam = mainCam; cam && cam->orthographic) {
        const float k = Mathf::ApproachFactor(0.95f, dt);
        cam->orthographicSize = NextViewSize(cam->orthographicSize, PulseSize(strengh),
                                             SizeKeepingAvatarInView(*cam), k);
        // Reduced motion draws a quarter of the pulse; play keeps reading the full one. A view
        // widened to hold the avatar is drawn whole: it is no effect, it keeps the avatar seen.
        const float f = Comfort::MotionFactor();
        const float size = cam->orthographicSize;
        cam->drawOrthographicSize =
            f < 1.0f && size <= kRestingView ? kRestingView + (size - kRestingView) * f : 0.0f;
    }
}

}  // namespace game
