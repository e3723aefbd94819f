/*
 * Moves only the sprite's alpha toward shownAlpha or 0, starting from its present value, so a
 * stomp that ends early fades out from wherever the veil had got to.
 */
#include "game/visual/SlowMotionVeil.h"

#include "game/gameplay/PlayerBehavior.h"
#include "game/gameplay/PlayerController.h"
#include "game/visual/ColorMath.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

using namespace platform;

bool SlowMotionVeil::Slowed() {
    PlayerBehavior* p = PlayerBehavior::instance;
    // Playable is needed too, so the veil also fades when play stops during a stomp.
    return p && p->gameObject()->activeInHierarchy() && p->slowMotion && PlayerController::Playable;
}

void SlowMotionVeil::Update() {
    SpriteRenderer* r = veil;
    if (!r) return;
    const float target = Slowed() ? shownAlpha : 0.0f;
    Color c = r->color;
    c.a = visual::Approach(c.a, target, 1.0f - rate, visual::RealDeltaTime());
    r->color = c;
}

}  // namespace game
