#pragma once
// An options page's mute toggle: a press flips one of the player's stored switches. It keeps
// no state of its own: the icon follows the stored switch every frame, so a change made
// anywhere else shows at once. The music, sound-effect and voice buttons differ only in the
// switch they show and flip, which each hands to this base.
#include <optional>

#include "game/ui/UIButton.h"

namespace game {

class MuteButton : public UIButton {
  public:
    // The switch a button shows and flips: whether it is muted (nothing while the player that
    // holds it does not exist) and the flip (nothing without that player).
    struct Switch {
        std::optional<bool> (*isMuted)();
        void (*toggle)();
    };

    platform::Sprite* muted = nullptr;
    platform::Sprite* notMuted = nullptr;
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Released() override;
    void Awake() override;
    void Update() override;

  protected:
    explicit MuteButton(Switch s) : switch_(s) {}

  private:
    Switch switch_;
};

}  // namespace game
