/*
 * Turns by `v` times the frame's time, so the speed does not depend on the frame rate.
 */
#include "game/visual/Rotate.h"

#include "game/visual/ColorMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace game {

using namespace platform;

void Rotate::Update() {
    float dt = ignoreTimeScale ? visual::RealDeltaTime() : Time::deltaTime;
    transform()->Rotate(0.0f, 0.0f, v * dt, Space::Self);
}

}  // namespace game
