/*
 * Checks the scroll root each frame and reparents only on a mismatch, so a replaced root is
 * followed.
 */
#include "game/visual/ChildToScroll.h"

#include "game/gameplay/GameController.h"
#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void ChildToScroll::Update() {
    Transform* root = GameController::ScrollRoot();
    if (root && transform()->parent() != root) transform()->SetParent(root, true);
}

}  // namespace game
