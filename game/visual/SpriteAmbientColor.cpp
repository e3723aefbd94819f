/*
 * Picks one colour of the cycle each frame, scales and lifts it, and eases the sprite toward the
 * result on game time. The sprite's own colour is the state of the fade.
 */
#include "game/visual/SpriteAmbientColor.h"

#include "game/visual/ColorChanger.h"
#include "game/visual/ColorMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void SpriteAmbientColor::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void SpriteAmbientColor::Update() {
    SpriteRenderer* sr = spriteRenderer.get();
    ColorChanger* colors = ColorChanger::instance();
    if (!sr || !colors) return;
    // Any value other than colorB or colorC uses colorA.
    Color source = colorSource == ColorSource::colorB   ? colors->colorB
                   : colorSource == ColorSource::colorC ? colors->colorC
                                                        : colors->colorA;
    // With the defaults, a channel of 0.5 becomes 0.7 and black becomes 0.2, so the sprite does
    // not go fully dark.
    Color target{addColor + multColor * source.r, addColor + multColor * source.g,
                 addColor + multColor * source.b, 1.0f};
    sr->color = visual::ApproachRgb(sr->color, target, 0.9f, Time::deltaTime);
}

}  // namespace game
