#pragma once
// Plays a horizontal sprite strip of `frame` cells at `v` cells per second by moving the main
// texture offset of its own material.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class Wawa : public platform::Component {
  public:
    float v = 10.0f;
    int frame = 1;
    float progress = 0.0f;
    MaterialRef m;
    float flickDistance = 1.0f;

    void Start() override;
    void Update() override;
};

}  // namespace game
