#include "game/menu/LoopButton.h"

#include "game/menu/MenuTint.h"
#include "game/music/Music.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void LoopButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void LoopButton::Pressed() {
    if (Music* m = Music::player) m->isLoop = isLoop;
}

void LoopButton::Update() {
    SpriteRenderer* r = spriteRenderer;
    if (!r) return;
    if (Music* m = Music::player) {
        const float b = isLoop == m->isLoop ? 1.0f : 0.5f;
        MenuTint::Apply(r, {b, b, b, b});
    }
    if (ColorChanger* cc = ColorChanger::instance()) {
        // Only the selection step moves the alpha: this one aims at the alpha it finds.
        const Color a = cc->colorA;
        MenuTint::Apply(r, {a.r + addColor, a.g + addColor, a.b, r->color.a});
    }
}

}  // namespace game
