#pragma once
// The game's one action: a press (pointer or space) stomps then jumps, a release releases.
// `Playable` is the gate other parts close while play must not react.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class PlayerBehavior;

class PlayerController : public platform::Component {
public:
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
