/*
 * Sets the badge sprite when the button is enabled, eases the renderer's colour every frame while
 * a ColorChanger exists, and switches to page 4 on release.
 */
#include "game/menu/AdsButton.h"

#include "game/menu/MenuTint.h"
#include "game/ui/UIManager.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void AdsButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void AdsButton::OnEnable() {
    // Looked up here as well as in Awake, so the sprite can be set even when no renderer is stored
    // yet.
    if (!spriteRenderer) spriteRenderer = GetComponent<SpriteRenderer>();
    if (SpriteRenderer* r = spriteRenderer; r && proSprite) r->sprite = proSprite;
}

void AdsButton::Update() {
    if (ColorChanger* cc = ColorChanger::instance())
        MenuTint::Apply(spriteRenderer, {cc->colorB.r, cc->colorB.g, cc->colorB.b, 0.5f});
}

void AdsButton::Released() {
    UIManager::SwitchUI(4);
}

}  // namespace game
