/*
 * Places a layer at its starting position plus a scaled share of its parent's offset from
 * parentAnchor.
 */
#include "game/visual/TitleScroll.h"

#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void TitleScroll::Awake() {
    startPos = transform()->position();
}

void TitleScroll::Start() {
    if (!parent)
        if (Transform* p = transform()->parent()) parent = p->gameObject();
}

void TitleScroll::Update() {
    GameObject* p = parent.get();
    if (!p) return;
    // Computed from startPos, so nothing accumulates: at parallax 0.5, a parent 2 units off its
    // anchor shifts the layer by 1.
    transform()->SetPosition(startPos + (p->transform()->position() - parentAnchor) * parallax);
}

}  // namespace game
