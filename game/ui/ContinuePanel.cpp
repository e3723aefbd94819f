#include "game/ui/ContinuePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/gameplay/GameController.h"
#include "game/music/Sfx.h"
#include "game/ui/SimpleScaleTweener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/TextMesh.h"
#include "platform/tween/Tween.h"

namespace game {

using namespace platform;

void ContinuePanel::Awake() {
    // Published on creation: the run asks for the panel while its page may still be hidden,
    // and a hidden panel is not found by a search (which would make an empty one instead).
    if (!instance) instance = this;
    allTickScaleTweener.clear();
    for (SimpleScaleTweener* t : gameObject()->GetComponentsInChildren<SimpleScaleTweener>())
        allTickScaleTweener.emplace_back(t);
}

Coroutine ContinuePanel::StartCountDown() {
    DOKill(transform());
    transform()->SetLocalPosition({0.0f, -20.0f, 0.0f});
    DOLocalMoveY(transform(), 0.0f, easeTime).SetEase(easeCurve).SetUpdate(true);
    return StartCoroutine(CountDown());
}

Routine ContinuePanel::CountDown() {
    int shown = countDownMax;
    countDown = countDownMax + 1.0f;
    GameController::isContinue = false;
    if (TextMesh* text = countDownText) text->text = std::to_string(shown);
    while (countDown > 0.0f && !GameController::isContinue) {
        // Real time: the game is all but stopped while the offer is open.
        countDown -= Time::unscaledDeltaTime;
        const int m = std::clamp(static_cast<int>(std::floor(countDown)), 0, countDownMax);
        if (m != shown) {
            shown = m;
            if (TextMesh* text = countDownText) text->text = std::to_string(m);
            for (auto& t : allTickScaleTweener)
                if (t) t->StopTween();
            for (auto& t : allTickScaleTweener)
                if (t) t->StartTween();
            if (Sfx* sfx = Sfx::player; sfx && tickSFX) sfx->PlaySFX(tickSFX);
        }
        co_await NextFrame();
    }
}

void ContinuePanel::SkipOneSecond() {
    if (countDown <= 4.5f) countDown = std::max(countDown - 1.0f, 0.0f);
}

}  // namespace game
