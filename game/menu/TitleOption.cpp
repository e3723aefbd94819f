/*
 * Turns the button and retints its sprite every frame, and shows page 1 on release.
 */
#include "game/menu/TitleOption.h"

#include "game/menu/MenuTint.h"
#include "game/ui/UIManager.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void TitleOption::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void TitleOption::Update() {
    // Scaling by the frame time keeps the speed independent of frame rate: a 0.05 s frame turns it
    // by -3 degrees.
    transform()->Rotate(0.0f, 0.0f, kTurnSpeed * Time::deltaTime);
    if (ColorChanger* cc = ColorChanger::instance())
        MenuTint::Apply(spriteRenderer, {cc->colorA.r, cc->colorA.g, cc->colorA.b, 0.5f});
}

void TitleOption::Released() {
    UIManager::SwitchUI(1);
}

}  // namespace game
