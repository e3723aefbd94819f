/*
 * Works out y afresh each frame from the start height and the scroll root's y, leaving x and z
 * alone.
 */
#include "game/visual/ScrollParallex.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void ScrollParallex::Start() {
    startPos = transform()->position();
    scroll = GameObject::FindWithTag("Scroll");
}

void ScrollParallex::Update() {
    GameObject* root = scroll.get();
    if (!root) return;  // the title screen has no scroll root
    // The absolute value makes the layer sink whichever way the root moves.
    float y = startPos.y - std::fabs(root->transform()->position().y * parallex);
    // fmod keeps the sign: -20 becomes -4, drawn at 8.
    if (isWraped) y = std::fmod(y, 16.0f);
    Vector3 p = transform()->position();
    transform()->SetPosition({p.x, y + 12.0f, p.z});
}

}  // namespace game
