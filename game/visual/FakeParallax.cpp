/*
 * Each frame sets x from the target's x alone, so no error builds up: a target at x = 2 gives
 * 0.05.
 */
#include "game/visual/FakeParallax.h"

#include "game/gameplay/PlayerBehavior.h"
#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void FakeParallax::Update() {
    // Tried again each frame while there is no target, so an avatar that appears late is still
    // found.
    if (!target)
        if (PlayerBehavior* avatar = PlayerBehavior::instance.get()) target = avatar->gameObject();
    GameObject* t = target.get();
    if (!t) return;
    Vector3 p = transform()->position();
    transform()->SetPosition({0.025f * t->transform()->position().x, p.y, p.z});
}

}  // namespace game
