#pragma once
// A small state animator for UI panels: each named state eases the object's local position and
// scale from one pose to another in real time (menus keep moving while play is slowed), and may
// hide the object at its end. The song list panel plays "UI_SongList_In" and
// "UI_SongList_Out" on it.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace game {

struct PanelAnimationState {
    std::string name;
    platform::Vector3 fromLocalPosition, toLocalPosition;
    platform::Vector3 fromLocalScale{1, 1, 1}, toLocalScale{1, 1, 1};
    float duration = 0.3f;  // seconds of real time
    platform::Ease ease = platform::Ease::OutCubic;
    bool deactivateAtEnd = false;
};

class PanelAnimator : public platform::Component {
  public:
    std::vector<PanelAnimationState> states;
    // The state last asked for, empty before the first Play.
    std::string currentState;

    // Starts the named state from its first pose, replacing the one running. Returns false
    // (with a warning) for a state the animator does not have; does nothing while the
    // object is inactive, as nothing animates there.
    bool Play(const std::string& stateName);
    const PanelAnimationState* Find(const std::string& stateName) const;
    bool IsPlaying() const { return running_.IsRunning(); }

  private:
    platform::Routine Run(PanelAnimationState state);
    platform::Coroutine running_;
};

}  // namespace game
