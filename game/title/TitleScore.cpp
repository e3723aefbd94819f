/*
 * Presents the scores on the title and blinks the start prompt. Awake hides everything and copies
 * the static record flag; ScoreAnimation then consumes that flag and starts one of two sequences,
 * a quiet fade of both scores or the record's count-up with the music muted. The copies let Update
 * keep colouring the visit as a record after the flag is gone. The animations and waits are
 * frame-stepped coroutines that add scaled frame time to a progress running from 0 to 1. Awake has
 * to come before ScoreAnimation, because it stores the line's full scale that EaseLine grows
 * towards.
 */
#include "game/title/TitleScore.h"

#include <cmath>

#include "game/gameplay/LevelDesign.h"
#include "game/gameplay/PlayerBehavior.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/progression/TrophyManager.h"
#include "game/title/SongSwitcher.h"
#include "game/visual/CameraShake.h"
#include "game/visual/Comfort.h"
#include "game/visual/DistortionWave.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Ease.h"

namespace game {

using namespace platform;

namespace {

// One frame of progress as the title's frame-stepped waits and moves count it.
float ScaledStep() {
    return Time::deltaTime * Time::timeScale;
}

void SetAlpha(TextMesh* t, float a) {
    if (t) t->color.a = a;
}

void SetText(TextMesh* t, const std::string& s) {
    if (t) t->text = s;
}

AudioSource* MusicSource() {
    Music* player = Music::player;
    return player ? player->audioSoruce.get() : nullptr;
}

void Shake(float m, float d) {
    if (CameraShake* shake = CameraShake::script) shake->Shake(m, d);
}

}  // namespace

// For score 5 at p = 0.5 the share is 2.5, which rounds to 2, so the draw gives 0 or 1; for score
// 7 the share 3.5 rounds to 4 and the draw gives 0 to 3. The test for n > 0 keeps an empty range
// from reaching the random source.
int TitleScore::CountUpValue(float p, int score) {
    // Past the end of the count the share is the whole score, never more.
    const float share = std::min(std::max(p, 0.0f), 1.0f) * static_cast<float>(score);
    const int n = static_cast<int>(std::nearbyint(share));  // halves to the even neighbour
    return n > 0 ? Random::Range(0, n) : 0;
}

std::string TitleScore::BestScoreText() {
    return std::to_string(PlayerPrefs::GetInt("Score", 0));
}

// The frame is awaited before progress is added, so even a time of 0 lasts one frame. The excess
// of the last frame is not carried over: at 0.1 s a frame, 0.25 s takes three frames (0.4, 0.8,
// 1.2), and waits in a row each round up this way.
Routine TitleScore::WaitForExactTime(float time) {
    float progress = 0.0f;
    do {
        co_await NextFrame();
        progress += time > 0.0f ? ScaledStep() / time : 1.0f;
    } while (progress < 1.0f);
}

void TitleScore::Awake() {
    tapToStartSwitch = false;
    instance = this;
    // Taken now, because ScoreAnimation clears the static later in the same visit.
    _isTopScored = isTopScored;
    if (TextMesh* prompt = tapToStart) {
        prompt->color.a = 0.0f;
        // The prompt moves about on its own (the song switcher places it by its wording).
        prompt->transform()->SetParent(nullptr, true);
    }
    // The texts hold a blank until their animation fills them in, so no placeholder shows during
    // the arrival.
    SetText(topScoreText, " ");
    SetText(lastScoreText, " ");
    SetAlpha(topScoreText, 0.0f);
    if (GameObject* c = crown) c->transform()->SetLocalScale(Vector3::zero());
    if (GameObject* l = line) {
        // The full scale is kept before the width goes to 0; EaseLine multiplies this stored width
        // and could not recover it from the object.
        lineScale = l->transform()->localScale();
        l->transform()->SetLocalScale({0.0f, lineScale.y, lineScale.z});
    }
    topScoreFlashed = isTopScored;
}

Coroutine TitleScore::ScoreAnimation() {
    if (isTopScored) {
        SetText(lastScoreText, " ");
        Coroutine handle = StartCoroutine(NewRecordAnimation());
        // Clearing the static here makes the record play once: the next title starts from false
        // unless another run raises it again.
        isTopScored = false;
        SetText(topScoreText, " ");
        SetText(lastScoreText, " ");
        return handle;
    }
    // The text is set while its alpha is 0, so the number stays unseen until EaseTopScore fades it
    // in.
    SetText(topScoreText, BestScoreText());
    SetText(lastScoreText, " ");
    SetAlpha(topScoreText, 0.0f);
    return StartCoroutine(NoNewRecordAnimation());
}

// Staggers three moves that run on their own: the line starts after 0.5 s, the best score after
// 0.75 s and the last score after 1 s. They are not awaited, so this routine ends as the last one
// starts, while the 3 s fades are still going.
Routine TitleScore::NoNewRecordAnimation() {
    co_await WaitForExactTime(0.25f);
    co_await WaitForExactTime(0.25f);
    StartCoroutine(EaseLine());
    co_await WaitForExactTime(0.25f);
    StartCoroutine(EaseTopScore());
    co_await WaitForExactTime(0.25f);
    StartCoroutine(EaseLastScore());
}

Routine TitleScore::NewRecordAnimation() {
    // The moment belongs to the record: the music falls silent until the explosion.
    if (AudioSource* music = MusicSource()) {
        music->mute = true;
        // Remembers that this object did the muting; without the flag RestoreMusic leaves the
        // source alone.
        mutedMusic_ = true;
    }
    // The score is read once, so the count-up and its final number agree.
    const int s = LevelDesign::score;
    // Awaited here, unlike in the quiet sequence: the number must not appear before the line is
    // fully drawn.
    co_await EaseLine();

    if (SongSwitcher* switcher = SongSwitcher::instance)
        if (switcher->unlockSfx && Sfx::player) Sfx::player->PlaySFX(switcher->unlockSfx);
    Shake(0.1f, 1.5f);
    co_await EaseNewRecord(s);

    if (PlayerPerformer* perf = PlayerBehavior::performer; perf && !perf->highScoreVoice.empty()) {
        // The list was checked for being empty above, so n is at least 1 and the draw, which stays
        // below n, is a valid index.
        const int n = static_cast<int>(perf->highScoreVoice.size());
        const Clip& voice = perf->highScoreVoice[static_cast<size_t>(Random::Range(0, n))];
        if (voice && Sfx::player) Sfx::player->PlayVoice(voice);
    }
    if (ParticleSystem* p = explodePar) p->Play();
    // The music returns in the same step as the explosion starts.
    RestoreMusic();
    Shake(0.3f, 1.0f);
    if (AssetHolder* holder = AssetHolder::instance)
        if (DistortionWave* wave = holder->distortionWave) wave->PlayAtPos({0.0f, 4.5f, -9.0f});
    co_await WaitForExactTime(0.1f);
    co_await NextFrame();
}

void TitleScore::RestoreMusic() {
    // Both the animation and OnDisable call this. The flag lets only the first call after a muting
    // act, so a later one cannot touch the mute state again.
    if (!mutedMusic_) return;
    mutedMusic_ = false;
    // Back to the player's own music setting, which may itself be muted.
    if (AudioSource* music = MusicSource()) music->mute = Music::player->isMute();
}

Routine TitleScore::EaseLine() {
    float p = 0.0f;
    while (p < 1.0f) {
        // Progress advances before it is drawn, so the last frame drawn has reached 1 and the line
        // ends at full width.
        p += ScaledStep() / kLineDuration;
        const float e = EaseEvaluate(Ease::OutQuint, p);
        if (GameObject* l = line)
            l->transform()->SetLocalScale({e * lineScale.x, lineScale.y, lineScale.z});
        co_await NextFrame();
    }
}

// Fades the best score in while it rises 0.075 units to its place; EaseLastScore mirrors this from
// above. Position uses the clamped value, so it ends exactly at the start point read before the
// loop.
Routine TitleScore::EaseTopScore() {
    TextMesh* text = topScoreText;
    if (!text) co_return;
    const Vector3 start = text->transform()->position();
    float p = 0.0f;
    while (p < 1.0f) {
        p += ScaledStep() / kScoreFadeDuration;
        const float e = EaseEvaluate(Ease::OutQuint, p);
        const float ec = Mathf::Clamp01(e);
        // The reference is read again after each await rather than reusing the pointer from before
        // the loop, as the text may be gone by then.
        if (TextMesh* t = topScoreText) {
            t->transform()->SetPosition(
                {start.x, start.y - kScoreFadeDistance * (1.0f - ec), start.z});
            t->color = {1.0f, 1.0f, 1.0f, e};
        }
        co_await NextFrame();
    }
}

Routine TitleScore::EaseLastScore() {
    TextMesh* text = lastScoreText;
    if (!text) co_return;
    const Vector3 start = text->transform()->position();
    // A first launch has no last run to show.
    if (LevelDesign::score != 0) text->text = std::to_string(LevelDesign::score);
    float p = 0.0f;
    while (p < 1.0f) {
        p += ScaledStep() / kScoreFadeDuration;
        const float e = EaseEvaluate(Ease::OutQuint, p);
        const float ec = Mathf::Clamp01(e);
        if (TextMesh* t = lastScoreText) {
            t->transform()->SetPosition(
                {start.x, start.y + kScoreFadeDistance * (1.0f - ec), start.z});
            t->color.a = e;
        }
        co_await NextFrame();
    }
}

// Brings the number in from 20 times its size and 8 units below its place. The cubic curve holds
// most of the move back: at p = 0.5 it gives 0.125, so the text is still 17.625 times its size and
// 7 units low, and the rest happens in the second half.
Routine TitleScore::EaseNewRecord(int score) {
    TextMesh* text = topScoreText;
    if (!text) co_return;
    // Place and scale are read before the text is shifted, because both are the goals the loop
    // returns to.
    const Vector3 start = text->transform()->position();
    const Vector3 scale = text->transform()->localScale();
    text->transform()->SetPosition(start + Vector3::up() * -kNewRecordRise);
    float p = 0.0f;
    while (p < 1.0f) {
        p += ScaledStep() / kNewRecordDuration;
        const float ec = Mathf::Clamp01(EaseEvaluate(Ease::InCubic, p));
        if (TextMesh* t = topScoreText) {
            t->transform()->SetPosition({start.x, start.y - kNewRecordRise * (1.0f - ec), start.z});
            const Vector3 big = scale * kNewRecordStartScale;
            t->transform()->SetLocalScale(big + (scale - big) * ec);
            // Soft flashes: the screen-high digits come in half as bright and hold the record
            // still instead of counting up through it, every frame a new shape.
            const bool soft = Comfort::ReducedFlashing();
            t->color.a = soft ? 0.5f * p : p;
            t->text = std::to_string(soft ? score : CountUpValue(p, score));
        }
        co_await NextFrame();
    }
    // The loop's last text may be a random draw, so the true score and scale are written once more
    // at the end.
    if (TextMesh* t = topScoreText) {
        t->transform()->SetLocalScale(scale);
        t->text = std::to_string(score);
    }
}

void TitleScore::Update() {
    // Only the colour flickers: each branch keeps the current alpha, which EaseNewRecord is
    // raising at the same time.
    if (topScoreFlashed)
        if (TextMesh* t = topScoreText) {
            const float r = Random::Range(0.5f, 1.0f);
            const float g = Random::Range(0.5f, 1.0f);
            const float b = Random::Range(0.5f, 1.0f);
            // The draws are made either way: the seeded random source must run the same.
            if (Comfort::ReducedFlashing())
                t->color = {0.75f, 0.75f, 0.75f, t->color.a};
            else
                t->color = {r, g, b, t->color.a};
        }

    if (!tapToStartSwitch) return;
    TextMesh* prompt = tapToStart;
    tapToStartProgress += ScaledStep();
    // The fractional part repeats every second: at 1.3 it is 0.3 and the prompt shows, at 1.7 it
    // is 0.7 and a playable song's prompt is hidden.
    const float fraction = tapToStartProgress - std::floor(tapToStartProgress);
    // A playable song's prompt blinks once a second; a locked song's requirement stays shown.
    if (fraction > 0.5f && SelectedSongHeld()) {
        SetAlpha(prompt, 0.0f);
    } else if (_isTopScored) {
        if (prompt) prompt->color = Color(1, 1, 1, 1);
    } else {
        const float r = Random::Range(0.75f, 1.0f);
        const float g = Random::Range(0.75f, 1.0f);
        const float b = Random::Range(0.75f, 1.0f);
        if (prompt) prompt->color = {r, g, b, 1.0f};
    }
}

bool TitleScore::SelectedSongHeld() {
    return TrophyManager::IsSongTrophyHeld(Music::player ? Music::player->que : 1);
}

void TitleScore::OnDisable() {
    // A title left in the middle of the record (the debug unlock reloads it) must not leave
    // the music silent.
    RestoreMusic();
}

}  // namespace game
