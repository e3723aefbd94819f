#pragma once
// Base of every button: a press/release state machine with pop-in and release scale
// animations. Subclasses override the virtual operations below.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

enum class AnimationState { IDLE = 0, START = 1, PRESSED = 2, PRESSING = 3, RELEASED = 4, END = 5, NONE = 6, COUNT = 7 };

class UIButton : public platform::Component {
public:
    bool isAutoCorrectPosition = true;
    bool isIgnoreScreen = false;
    bool isPressible = true;
    int layer = 1000;
    platform::Vector3 initScale{1, 1, 1};
    platform::Vector3 initPosition;
    std::vector<Clip> pressedSfx, releasedSfx;
    float delay = 0.0f;
    AnimationState currentAnimationState = AnimationState::NONE;

    virtual void OnInit() {}
    virtual float StartAnimation(float progress);
    virtual float ReleasedAnimation(float progress);
    virtual void Pressed() {}
    virtual void Released() {}
    virtual void Pressing() {}

    void Init();
    void GetInitInfo();
    void OnPressed();
    void SetPressed() { OnPressed(); }
    void SetReleased();
    void OnReleased();
    void SetAnimationState(AnimationState state);
};

}  // namespace game
