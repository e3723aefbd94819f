#include "game/visual/LookAt.h"

#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void LookAt::Update() {
    Vector3 dir = target - transform()->position();
    // Standing on the target point there is no direction to face: keep the last rotation.
    if (dir.sqrMagnitude() < 1e-10f) return;
    transform()->SetRotation(Quaternion::LookRotation(dir, Vector3::up()));
}

}  // namespace game
