#pragma once
// Base of every button: a press/release state machine with pop-in and release scale
// animations. Subclasses override the virtual operations below.
#include <vector>

#include "game/PlatformTypes.h"
#include "game/ui/EaseInfo.h"
#include "platform/core/Component.h"

namespace game {

enum class AnimationState {
    IDLE = 0,
    START = 1,
    PRESSED = 2,
    PRESSING = 3,
    RELEASED = 4,
    END = 5,
    NONE = 6,
    COUNT = 7
};

class UIButton : public platform::Component {
  public:
    // Buttons move outward with the screen's width up to this shape factor (a 3:4 screen).
    static constexpr float kMaxScreenRatio = 1.33481f;

    bool isAutoCorrectPosition = true;
    bool isIgnoreScreen = false;
    bool isPressible = true;
    // The page that registered the button; 1000 matches no page.
    int layer = 1000;
    // The designed local scale and position. A template that leaves both at their defaults
    // gets the placement it gave the button's object (taken at the first Init).
    platform::Vector3 initScale{1, 1, 1};
    platform::Vector3 initPosition;
    std::vector<Clip> pressedSfx, releasedSfx;
    // Seconds (real time) before the START and END animations.
    float delay = 0.0f;
    AnimationState currentAnimationState = AnimationState::NONE;

    // In slot order; each is empty or the base behaviour unless a subclass overrides it.
    virtual void OnInit() {}
    virtual float StartAnimation(float progress);
    virtual float ReleasedAnimation(float progress);
    virtual void Pressed() {}
    virtual void Released() {}
    virtual void Pressing() {}

    // (Re)starts the button; its page calls it whenever the page becomes current.
    void Init();
    // Takes the current local scale and position as the designed ones.
    void GetInitInfo();
    void OnPressed();
    void SetPressed() { OnPressed(); }
    void SetReleased();
    void OnReleased();
    void SetAnimationState(AnimationState state);
    float EasingNavigator(float progress);
    // One clip drawn from all but the last of `clips` (a single clip is always played).
    static void PlayAudio(const std::vector<Clip>& clips);

    // The corrected local position held while the button is pressible.
    platform::Vector3 correctedPosition() const { return _initPosition; }
    // For a button that a layout places itself (one that already follows the screen's shape):
    // its designed place, where its animations leave it.
    void SetPlace(platform::Vector3 local) { initPosition = _initPosition = local; }
    // x of a designed position after moving it outward for a screen of shape factor `ratio`.
    static float CorrectedX(float x0, float ratio);

    platform::Routine ButtonState();
    platform::Routine CheckIsPressible();
    platform::Routine Delay(float delay, AnimationState state, bool isRelatedToTimeScale);
    platform::Routine EasingFunction(AnimationState state, float delay);

  private:
    platform::Vector3 _initPosition;
    bool placementChecked_ = false;
    platform::Coroutine animationCoroutine;
};

}  // namespace game
