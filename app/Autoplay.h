#pragma once
// --autoplay: a built-in player. It watches the run like a player watching the screen and acts
// only through the normal input path (Space presses and releases, taps on buttons), queued for
// the next frame as a device would deliver them.
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace app {

class Autoplay : public platform::EngineSystem {
public:
    void OnAfterLateUpdate() override;
    // Set by the screen tour: the player lets go and stops acting (its last tap still lifts).
    bool suspended = false;

private:
    enum class Phase { Idle, Rising, Holding };
    void PressSpace();
    void ReleaseSpace();
    void Tap(platform::Vector3 worldPoint);
    void TapScreen(platform::Vector2 screenPoint);
    bool HandleScreens();
    bool HandleTitle();

    Phase phase_ = Phase::Idle;
    bool spaceDown_ = false;
    bool tapPending_ = false;
    std::optional<platform::KeyCode> keyUpPending_;
    platform::Vector2 tapAt_;
    int restFrames_ = 0;
    float holdReal_ = 0.0f;
    int cooldown_ = 0;
};

}  // namespace app
