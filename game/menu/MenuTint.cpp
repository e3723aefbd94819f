/*
 * Moves a renderer's colour part of the way to a target on each call, with the share worked out
 * from the frame time.
 */
#include "game/menu/MenuTint.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

float MenuTint::Factor(float frameTime) {
    // At 60 frames per second this gives 0.1, at 30 it gives 1 - 0.81 = 0.19.
    return Mathf::ApproachFactor(0.9f, frameTime);
}

Color MenuTint::Toward(Color current, Color target, float frameTime) {
    const float k = Factor(frameTime);
    return current + (target - current) * k;
}

void MenuTint::Apply(SpriteRenderer* renderer, Color target) {
    if (!renderer) return;
    renderer->color = Toward(renderer->color, target, Time::deltaTime);
}

}  // namespace game
