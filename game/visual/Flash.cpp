/*
 * Adds up a progress number and derives the sprite's alpha, and optionally its rotation, from it.
 * The colour comes from the colour cycle each frame when there is one, otherwise the sprite keeps
 * its own.
 */
#include "game/visual/Flash.h"

#include <algorithm>
#include <cmath>

#include "game/visual/ColorChanger.h"
#include "game/visual/ColorMath.h"
#include "game/visual/Comfort.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

void Flash::Start() {
    progress = 0.0f;
    spriteRenderer = GetComponent<SpriteRenderer>();
}

void Flash::Update() {
    // Real time: the blink keeps its pace through slow motion.
    progress += visual::RealDeltaTime() * rate;
    // 3 degrees per unit of progress: at the default rate of 3, that is 9 degrees per second.
    // Reduced flashing does not stop this turn.
    if (isRotate) transform()->SetRotation(Quaternion::Euler(0.0f, 0.0f, 3.0f * progress));
    SpriteRenderer* sr = spriteRenderer.get();
    if (!sr) return;
    Color c = sr->color;
    if (ColorChanger* colors = ColorChanger::instance()) c = colors->colorA;
    c.a = Comfort::ReducedFlashing()         ? Comfort::kFlashSteadyAlpha
          : std::fmod(progress, 1.0f) > 0.5f ? 1.0f
                                             : 0.5f;
    sr->color = c;
}

}  // namespace game
