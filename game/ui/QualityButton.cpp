/*
 * Keeps the button's picture in step with the quality setting, which is read afresh from
 * GameQualitySetting on each refresh; no copy of the level is held here.
 */
#include "game/ui/QualityButton.h"

#include "game/visual/GameQualitySetting.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

void QualityButton::Awake() {
    spriteRenderer = GetComponent<platform::SpriteRenderer>();
    RefreshView();
}

void QualityButton::RefreshView() {
    platform::SpriteRenderer* r = spriteRenderer;
    if (!r) return;
    switch (GameQualitySetting::CurrentQuality()) {
        case GameQualitySetting::Quality::Medium:
            r->sprite = QMedium;
            break;
        case GameQualitySetting::Quality::High:
            r->sprite = QHigh;
            break;
        case GameQualitySetting::Quality::Low:
            r->sprite = Qlow;
            break;
        default:
            break;
    }
}

void QualityButton::Released() {
    UIButton::Released();
    GameQualitySetting::SwitchQuality();
    // Must follow the switch, or the sprite of the previous level would stay.
    RefreshView();
}

}  // namespace game
