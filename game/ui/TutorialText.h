#pragma once
// The tap hint above the avatar during a new player's first points: it shows after a second
// of rest on a platform, and again high in the following jump to prompt the stomp.
#include "game/PlatformTypes.h"
#include "platform/core/Component.h"

namespace game {

class PlayerBehavior;

class TutorialText : public platform::Component {
  public:
    // Players whose best is above this see no hint.
    static constexpr int kMaxBestScore = 25;
    // The hint ends once the run reaches this many points.
    static constexpr int kHintScore = 10;

    Ref<platform::SpriteRenderer> tap;
    Ref<PlayerBehavior> player;
    // The rest hint was shown: the following flight shows the stomp hint.
    bool tutOn = false;

    // Called by the avatar at run start.
    void Init();
    platform::Routine Tut();
    platform::Routine Idle();
    platform::Routine Air();

    void Awake() override;
    void Update() override;

  private:
    void Show(bool shown);
};

}  // namespace game
