/*
 * Flips one of two comfort settings on release and eases the icon toward the look of its current
 * state. Both paths ask IsOn, so the button holds no copy of the setting that could go stale.
 */
#include "game/menu/ComfortButton.h"

#include "game/menu/MenuTint.h"
#include "game/visual/ColorChanger.h"
#include "game/visual/Comfort.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void ComfortButton::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

bool ComfortButton::IsOn() const {
    return setting == Setting::ReducedFlashing ? Comfort::ReducedFlashing()
                                               : Comfort::ReducedMotion();
}

void ComfortButton::Released() {
    if (setting == Setting::ReducedFlashing)
        Comfort::SetReducedFlashing(!IsOn());
    else
        Comfort::SetReducedMotion(!IsOn());
}

void ComfortButton::Update() {
    SpriteRenderer* r = spriteRenderer;
    if (!r) return;
    // Read from the store every frame, so deleting the data shows at once.
    const float b = IsOn() ? 1.0f : 0.5f;
    MenuTint::Apply(r, {b, b, b, b});
    if (ColorChanger* cc = ColorChanger::instance()) {
        const Color a = cc->colorA;
        // The target alpha is the current one, so this second ease changes only the tint and the
        // first alone moves the opacity: at 60 frames per second, switching off takes alpha from 1
        // to 0.95 in one frame.
        MenuTint::Apply(r, {a.r + addColor, a.g + addColor, a.b, r->color.a});
    }
}

}  // namespace game
