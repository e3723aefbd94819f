/*
 * Keeps the title in step with the current song number. SwitchSong does the one-off work: prompt
 * text, active theme, cover card and, through CheckUnlockFilter, the lock and masks. Update does
 * the gradual work each frame, easing colours and placing dots. The lock routines and Update share
 * lockSpriteWhite and lockSpriteAlpha: the routines set the values and Update turns them into the
 * lock's colour, while position and scale are written by the routines themselves. LockShake and
 * PlayUnlockVFX move the same lock, so the first is stopped before the second begins.
 */
#include "game/title/SongSwitcher.h"

#include <algorithm>

#include "game/custom/CustomSongs.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyManager.h"
#include "game/progression/TrophyTable.h"
#include "game/title/SongSlideButton.h"
#include "game/title/TitleCam.h"
#include "game/title/TitleScore.h"
#include "game/ui/TouchController.h"
#include "game/visual/CameraShake.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/ColorMath.h"
#include "game/visual/CoverView.h"
#include "game/visual/DistortionWave.h"
#include "game/visual/ThemeManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

namespace {

constexpr const char* kTapToStartKey = "Tap To Start";

void PlaySfx(const Clip& clip, float volume = 1.0f) {
    if (clip)
        if (Sfx* sfx = Sfx::player) sfx->PlaySFX(clip, volume);
}

// Falls back to song 1 while there is no music player, so callers have a number to work with.
int CurrentSong() {
    return Music::player ? Music::player->que : 1;
}

TextMesh* TapToStart() {
    TitleScore* score = TitleScore::instance;
    return score ? score->tapToStart.get() : nullptr;
}

// The frame's share of a colour approach: 10 % per 1/60 s whatever the frame rate.
Color Smooth(Color from, Color to) {
    return Color::LerpUnclamped(from, to, Mathf::ApproachFactor(0.9f, Time::deltaTime));
}

// Gives null for an index outside the list, so a song without a cover, name or voice is skipped by
// the caller. The pointer goes stale once the list changes.
template <class T>
const T* At(const std::vector<T>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

bool SongSwitcher::IsSongLocked(int song) {
    if (CustomSongs::IsActive()) return false;  // the player's own songs are always open
    // Songs count from 1 and trophies from 0: song 3 is looked up as trophy 2 in the queue.
    const int id = song - 1;
    const bool held = TrophyManager::IsSongTrophyHeld(song);
    const auto& queue = TrophyManager::trophiesReadyToUnlock;
    const bool pending = std::find(queue.begin(), queue.end(), id) != queue.end();
    return !held || pending;
}

std::string SongSwitcher::TrophyText(int song) {
    // Must come first: the number less one indexes the trophy arrays below.
    if (!IsSongNumber(song)) return " ";
    if (CustomSongs::IsActive()) return AssetHolder::GetTextValue(kTapToStartKey);
    const int id = song - 1;
    const auto& queue = TrophyManager::trophiesReadyToUnlock;
    const bool pending = std::find(queue.begin(), queue.end(), id) != queue.end();
    const bool held = TrophyManager::trophies[static_cast<size_t>(id)] == 1;

    // The first song's trophy is given at the first trophy check: there is nothing to name.
    if (song == 1)
        return pending ? " " : held ? AssetHolder::GetTextValue(kTapToStartKey) : "Hello World!";

    const std::string name = AssetHolder::GetTextValue(
        std::string("Trophy.") +
        TrophyManager::KeyName(static_cast<TrophyManager::TrophyGift>(id)));
    // Tested before held, since a trophy waiting for its unlock may already be held and must still
    // show its name rather than the start prompt.
    if (pending) return name;
    if (held) return AssetHolder::GetTextValue(kTapToStartKey);

    // A locked song whose trophy counts towards a goal shows how far the player has come.
    const TrophyRow& trophy = kTrophies[static_cast<size_t>(id)];
    int value = 0;
    switch (trophy.progress) {
        case TrophyRow::Progress::None:
            return name;
        case TrophyRow::Progress::BestScore:
            value = PlayerPrefs::GetInt("Score", 0);
            break;
        case TrophyRow::Progress::Counter:
            value = TrophyManager::dataCollector[static_cast<size_t>(trophy.counter)];
            break;
    }
    // With 3 reached of a threshold of 10, the second line reads "3 / 10".
    return name + "\n" + std::to_string(value) + " / " + std::to_string(trophy.threshold);
}

// Centres the row on x = 0 and caps the screen factor at 1.333. With 9 dots at that cap r is about
// 0.667, the middle dot 5 sits at 0, and dots 1 and 9 at about -3.26 and 3.26, a step of about
// 0.81. A count of zero would divide by zero, hence the early return.
float SongSwitcher::DotX(int i, int count, float screenRatio) {
    if (count <= 0) return 0.0f;
    const float n = static_cast<float>(count);
    const float r = 4.5f / n * std::min(screenRatio, 1.333f);
    return r * (static_cast<float>(i) - (n * 0.5f + 0.5f)) * (n + 2.0f) / n;
}

// Null when the song number has no theme, so callers check before use.
ThemeManager* SongSwitcher::CurrentTheme() const {
    const Ref<ThemeManager>* t = At(themes, CurrentSong() - 1);
    return t ? t->get() : nullptr;
}

void SongSwitcher::ColorMasks(Color c) {
    for (auto& m : masks)
        if (SpriteRenderer* r = m.get()) r->color = c;
}

void SongSwitcher::SetTapToStartScale(float s) {
    if (TextMesh* t = TapToStart()) t->transform()->SetLocalScale({s, s, s});
}

void SongSwitcher::Start() {
    instance = this;
    themes.clear();
    for (ThemeManager* t : gameObject()->GetComponentsInChildren<ThemeManager>(true)) {
        themes.emplace_back(t);
        // The theme's play-scene decorations hang under the switcher on the title, so that
        // moving the theme to the finger does not drag them along.
        if (GameObject* child = t->childToGameController)
            child->transform()->SetParent(transform());
    }
    // Runs last because it picks the active theme from the list just filled.
    SwitchSong();
}

// The song number must already be in Music::player->que; this reads it and brings the title into
// line, so calling it again for the same song replays the sound and particles.
void SongSwitcher::SwitchSong() {
    ShowTrophyText();
    if (ParticleSystem* p = songTextPar) p->Play();
    PlaySfx(switchSongSFX);

    const int que = CurrentSong();
    // The theme at index que - 1 is switched on and the rest off, so one theme at most stays
    // active.
    for (int i = 0; i < static_cast<int>(themes.size()); ++i) {
        ThemeManager* theme = themes[static_cast<size_t>(i)];
        if (!theme) continue;
        GameObject* child = theme->childToGameController;
        if (i == que - 1) {
            theme->gameObject()->SetActive(true);
            theme->Initialize();
            if (child) child->SetActive(true);
            theme->ActiveTrail(true);
            theme->ActiveParticles(true);
            // Only the goal is set here; Update eases the title's tint towards it.
            alphaColorTo = theme->alphaColor;
        } else {
            theme->ActiveTrail(false);
            theme->ActiveParticles(false);
            if (child) child->SetActive(false);
            theme->gameObject()->SetActive(false);
        }
    }

    if (Music* player = Music::player) {
        // These lists are indexed by the song number itself, unlike themes, which is one lower.
        Sprite* const* cover = At(player->songCoverList, que);
        const std::string* name = At(player->songNameList, que);
        const std::string* creator = At(player->creatorNameList, que);
        if (const auto& own = CustomSongs::active) {
            // The player's own song: its tags' names and its best, over its theme's cover.
            const int best = CustomSongs::BestOf(own->entry.hash);
            // The best score joins the artist after two spaces; without an artist the spaces are
            // dropped, and a best of 0 adds nothing.
            std::string by = own->entry.artist;
            if (best > 0)
                by += (by.empty() ? "" : "  ") + AssetHolder::GetTextValue("MyMusic.Best") + " " +
                      std::to_string(best);
            CoverView::Instance()->SetCover(cover ? *cover : nullptr, own->entry.Name(), by);
        } else {
            CoverView::Instance()->SetCover(cover ? *cover : nullptr, name ? *name : std::string(),
                                            creator ? *creator : std::string());
        }
    }
    CheckUnlockFilter();
}

// Settles the lock for the current song: a locked one starts the drop and darkens the masks, an
// open one hides the lock and resets what a drop may have left behind.
void SongSwitcher::CheckUnlockFilter() {
    // One drop at a time: a new switch restarts it.
    StopCoroutine("LockShake");
    if (IsSongLocked(CurrentSong())) {
        StartCoroutine("LockShake", LockShake());
        const ColorChanger* colors = ColorChanger::instance();
        const Color bg = colors ? colors->backgroundColorFrom : Color(0, 0, 0, 1);
        // Opaque at half the background's brightness: (0.4, 0.2, 0.6) becomes (0.2, 0.1, 0.3).
        // Without a colour cycle it is black.
        ColorMasks({0.5f * bg.r, 0.5f * bg.g, 0.5f * bg.b, 1.0f});
    } else {
        // Update copies this alpha into the lock's colour, which hides it.
        lockSpriteAlpha = 0.0f;
        // A drop cut short would leave the prompt enlarged and the lock half-way.
        SetTapToStartScale(1.0f);
        if (SpriteRenderer* lock = lockSprite) {
            lock->transform()->SetLocalPosition(kLockPosition);
            lock->transform()->SetLocalScale(kLockScale);
        }
        ColorMasks({0, 0, 0, 0});
    }
}

void SongSwitcher::ShowTrophyText() {
    TextMesh* prompt = TapToStart();
    if (!prompt) return;
    const std::string text = TrophyText(CurrentSong());
    // The position is chosen by comparing the finished text with the prompt's wording, so both
    // must come from the same key.
    prompt->transform()->SetLocalPosition(text == AssetHolder::GetTextValue(kTapToStartKey)
                                              ? kTapToStartPosition
                                              : kTrophyTextPosition);
    prompt->text = text;
}

// Despite its name this is a straight drop. The lock goes from y 4.3 to 4.0 and from 1.75 times
// its size to its own, while its colour moves from white to the cycle's and its alpha from 0 to
// 0.6.
Routine SongSwitcher::LockShake() {
    const Vector3 endPos = kLockPosition;
    const Vector3 endScale = kLockScale;
    const Vector3 startPos = endPos + Vector3::up() * kLockDropHeight;
    const Vector3 startScale = endScale * kLockDropScale;
    float p = 0.0f;
    PlaySfx(lockShakeSfx, 0.8f);
    while (p < 1.0f) {
        // Progress advances before the pose is set, and the last step can pass 1, hence the clamp
        // below. At 60 frames a second the drop takes about 18 frames.
        p += visual::RealDeltaTime() / kLockShakeDuration;
        const float a = Mathf::Clamp01(EaseEvaluate(Ease::OutExpo, p));
        lockSpriteWhite = 1.0f - a;
        lockSpriteAlpha = 0.6f * a;
        if (SpriteRenderer* lock = lockSprite) {
            lock->transform()->SetLocalPosition(startPos + (endPos - startPos) * a);
            lock->transform()->SetLocalScale(startScale + (endScale - startScale) * a);
        }
        // The prompt shrinks along with the lock: 1.5 at the start, 1.25 at half, 1 at the end.
        SetTapToStartScale(1.5f + (1.0f - 1.5f) * a);
        co_await NextFrame();
    }
    // Sets the exact resting pose, whatever the easing gave on the last frame.
    if (SpriteRenderer* lock = lockSprite) {
        lock->transform()->SetLocalScale(endScale);
        lock->transform()->SetLocalPosition(endPos);
    }
    SetTapToStartScale(1.0f);
}

// Raises and whitens the lock, then swaps it for the start prompt amid particles, shake, wave and
// voice. It returns only after a further second, so a caller awaiting it resumes once the effects
// have had time to show.
Routine SongSwitcher::PlayUnlockVFX() {
    // The drop must not fight the unlock over the lock's placement.
    StopCoroutine("LockShake");
    // A drop stopped half-way leaves the prompt enlarged, as its own closing reset never ran.
    SetTapToStartScale(1.0f);

    float p = 0.0f;
    PlaySfx(unlockSfx);
    const Vector3 startPos = kUnlockFrom, endPos = kUnlockTo;
    const Vector3 startScale = kLockScale, endScale = kUnlockScale;
    while (p < 1.0f) {
        p += visual::RealDeltaTime() / kUnlockDuration;
        const float e = EaseEvaluate(Ease::InOutCubic, p);
        const float b = Mathf::Clamp01(e);
        lockSpriteWhite = b;
        // Runs from 0.4 to 1, so the lock is visible from the first frame; half-way it is 0.7.
        lockSpriteAlpha = 0.6f * b + 0.4f;
        // The tremble fades as the lock rises.
        const Vector3 r = Random::insideUnitSphere();
        if (SpriteRenderer* lock = lockSprite) {
            // The random offset reaches at most 0.15 units at the start, half that when the easing
            // is at 0.5, and vanishes at 1.
            lock->transform()->SetLocalPosition(startPos + (endPos - startPos) * b +
                                                r * (1.0f - e) * 0.15f);
            lock->transform()->SetLocalScale(startScale + (endScale - startScale) * b);
        }
        co_await NextFrame();
    }

    TextMesh* prompt = TapToStart();
    if (prompt) prompt->text = " ";
    if (ParticleSystem* par = unlockPar) par->Play();
    // Hides the lock at the next Update; the masks clear at once.
    lockSpriteAlpha = 0.0f;
    ColorMasks({0, 0, 0, 0});
    if (prompt) {
        prompt->transform()->SetPosition(kUnlockedTapToStartPosition);
        prompt->text = AssetHolder::GetTextValue(kTapToStartKey);
    }
    if (CameraShake* shake = CameraShake::script) shake->Shake(0.3f, 1.0f);
    if (AssetHolder* holder = AssetHolder::instance)
        if (DistortionWave* wave = holder->distortionWave) wave->PlayAtPos({0.0f, 4.2f, -9.0f});
    // Indexed by song number; a song without a voice entry stays silent.
    if (const Clip* voice = At(unlockVoice, CurrentSong())) PlaySfx(*voice);
    co_await WaitForSeconds(1.0f);
}

void SongSwitcher::Update() {
    // 1. The lock takes the colour cycle's colour, washed towards white.
    if (SpriteRenderer* lock = lockSprite) {
        const ColorChanger* colors = ColorChanger::instance();
        // White stands in when there is no colour cycle.
        const Color a = colors ? colors->colorA : Color::white();
        const float w = Mathf::Clamp01(lockSpriteWhite);
        // Each channel covers the share w of its distance to 1: 0.4 with w at 0.5 gives 0.7.
        lock->color = {a.r + (1.0f - a.r) * w, a.g + (1.0f - a.g) * w, a.b + (1.0f - a.b) * w,
                       lockSpriteAlpha};
    }

    // 2. The themes follow the finger.
    TouchController* touch = TouchController::script;
    // Hidden themes are moved too, so a newly selected one already stands at the finger.
    if (touch)
        for (auto& t : themes)
            if (ThemeManager* theme = t.get()) theme->transform()->SetPosition(touch->projectPoint);

    // 3. The cover dots: the selected one bright, the others dim, spread evenly around x = 0.
    if (Music* player = Music::player) {
        // The last three entries of the name list get no dot and slot 0 is included in the size,
        // so a list of 12 gives dots 1 to 9.
        songCount = static_cast<int>(player->songNameList.size()) - 3;
        const float ratio = AssetHolder::screenRatioAdjust();
        for (int i = 1; i <= songCount; ++i) {
            const Ref<SpriteRenderer>* d = At(dot, i);
            SpriteRenderer* r = d ? d->get() : nullptr;
            if (!r) continue;
            r->color = Smooth(r->color,
                              i == player->que ? Color(1, 1, 1, 1) : Color(0.3f, 0.3f, 0.3f, 0.3f));
            // Worked out anew each frame, so the row follows a change in window shape or song
            // count.
            const Vector3 place{DotX(i, songCount, ratio), -4.65f, 0.9f};
            r->transform()->SetLocalPosition(place);
            // The dot's animations end on its designed place: keep that here too, or a dot
            // jumps back to where it was first put (wide windows spread the row) for a frame.
            if (auto* button = r->GetComponent<SongSlideButton>()) button->SetPlace(place);
        }
    }

    // 4. The title's full-screen tint follows the theme.
    if (TitleCam* cam = TitleCam::instance)
        if (SpriteRenderer* filter = cam->alphaFilter)
            filter->color = Smooth(filter->color, alphaColorTo);

    // 5. The theme's sprite shows only under a finger.
    if (ThemeManager* theme = CurrentTheme()) theme->ActiveSprite(touch && touch->isTouching);
}

}  // namespace game
