#pragma once
// The game's one action: a press (pointer or space) stomps then jumps, a release releases.
// `Playable` is the gate other parts close while play must not react.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class PlayerBehavior;

class PlayerController : public platform::Component {
  public:
    // Input reaches the avatar before the UI handles the same touch: a release on the pause
    // button must still release a held stomp, though the button's release then closes
    // `Playable` in the same frame. Likewise the release that resumes play is not a release
    // of play, since `Playable` is still closed when this runs.
    static constexpr int kExecutionOrder = -100;
    static inline Ref<PlayerController> instance;
    static inline bool Playable = true;
    Ref<PlayerBehavior> playerBehavior;

    void Press();
    void Release();

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace game
