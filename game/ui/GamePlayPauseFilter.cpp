/*
 * Runs a pause as one coroutine with two phases. PauseGame shows the pause page, freezes play and
 * starts fadeOut, which dims while PlayerController::Playable is false. ResumeGame only lifts the
 * freeze; the coroutine notices, fades the overlay by the time scale and switches back to page 0.
 */
#include "game/ui/GamePlayPauseFilter.h"

#include "game/gameplay/PlayerController.h"
#include "game/ui/PlayFreeze.h"
#include "game/ui/UIManager.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

namespace {
constexpr float kFilterAlpha = 0.8f;

Color ColourC() {
    ColorChanger* source = ColorChanger::instance();
    return source ? source->colorC : Color::white();
}

Color Background() {
    Camera* cam = Camera::main();
    return cam ? cam->backgroundColor : Color::black();
}
}  // namespace

void GamePlayPauseFilter::Awake() {
    instance = this;
    filter = GetComponent<SpriteRenderer>();
    sprites.clear();
    spriteDefaultColor.clear();
    for (SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>(true)) {
        sprites.emplace_back(r);
        // Same index as in sprites. The dimming takes its target alpha from here, because fading
        // out wears down the live one.
        spriteDefaultColor.push_back(r->color);
    }
}

void GamePlayPauseFilter::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GamePlayPauseFilter::PauseGame() {
    UIManager::SwitchUI(UIType::Play, kPausePage);
    // Has to precede Play: if fadeOut found Playable still true, it would skip the dimming and, at
    // a time scale of 1, switch straight back to page 0.
    PlayFreeze::Stop();
    // The switch restarted the page's buttons (stopping any earlier fade); start it afresh.
    if (GamePlayPauseFilter* overlay = instance) overlay->Play();
}

void GamePlayPauseFilter::ResumeGame() {
    // The fade brings the play page back once time has nearly reached normal speed.
    PlayFreeze::Resume();
}

void GamePlayPauseFilter::Play() {
    if (!gameObject()->activeInHierarchy()) return;
    // Two fades at once would multiply the alphas down twice a frame.
    StopCoroutine("fadeOut");
    StartCoroutine("fadeOut", fadeOut());
}

Routine GamePlayPauseFilter::fadeOut() {
    while (!PlayerController::Playable) {
        const Color c = ColourC();
        for (size_t i = 0; i < sprites.size(); ++i) {
            SpriteRenderer* r = sprites[i];
            if (!r) continue;
            const float alpha =
                i < spriteDefaultColor.size() ? spriteDefaultColor[i].a : r->color.a;
            // Closes a fifth of the remaining gap per frame, not per scaled second, so dimming
            // goes on while time stands still.
            r->color = Color::LerpUnclamped(r->color, {c.r, c.g, c.b, alpha}, 0.2f);
        }
        if (SpriteRenderer* f = filter) {
            const Color bg = Background();
            // Set after the loop, so this colour wins if the filter is among the sprites.
            f->color = {bg.r, bg.g, bg.b, kFilterAlpha};
        }
        co_await NextFrame();
    }
    while (true) {
        // Nearest integer, ties to even: zero from a time scale of 0.995 upwards.
        if (Mathf::RoundToInt((1.0f - Time::timeScale) * 100.0f) == 0) {
            UIManager::SwitchUI(UIType::Play, 0);
            co_return;
        }
        const float keep = 1.0f - Mathf::Clamp01(Time::timeScale);
        const Color c = ColourC();
        // Sprite alpha shrinks cumulatively: at a steady time scale of 0.5 it goes 1, 0.5, 0.25,
        // while the filter is recomputed from kFilterAlpha and stays at 0.4.
        for (auto& ref : sprites)
            if (SpriteRenderer* r = ref) r->color = {c.r, c.g, c.b, r->color.a * keep};
        if (SpriteRenderer* f = filter) {
            const Color bg = Background();
            f->color = {bg.r, bg.g, bg.b, kFilterAlpha * keep};
        }
        co_await NextFrame();
    }
}

float GamePlayPauseFilter::StartAnimation(float progress) {
    // The overlay grows from 70 % to full size.
    EaseResult r = EaseInfo(0.3f, platform::Ease::OutSine, 1.7f).GenerateValue(progress, false);
    transform()->SetLocalScale(initScale * (0.7f + 0.3f * r.value));
    return r.progress;
}

void GamePlayPauseFilter::Released() {
    ResumeGame();
}

}  // namespace game
