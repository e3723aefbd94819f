#pragma once
// Buttons without a pointer: the arrow keys (a gamepad's d-pad) move a visible focus between
// the buttons of the title's current page, and Return (a gamepad's A) presses the focused one.
// The focus shows only once an arrow has been pressed, and goes with a touch or a change of
// page, so pointer players never see it. Lives on the UI camera, which outlasts the scenes.
#include <vector>

#include "game/PlatformTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace game {

class UIButton;

class ButtonFocus : public platform::Component {
  public:
    static inline Ref<ButtonFocus> instance;

    Ref<UIButton> focused;
    // The outline drawn round the focused button: four thin bars.
    std::vector<Ref<platform::SpriteRenderer>> outline;

    // Whether a button is focused on the current page (Return then presses it).
    static bool HasFocus();
    static void Clear();
    // The buttons a focus can stop at: pressible, shown and on the current page of the title.
    static std::vector<UIButton*> Candidates();
    // The next stop from `from` in `direction` among `candidates`: the nearest one ahead,
    // preferring ones in line; with none ahead it wraps to the farthest one behind, so every
    // button can be reached. Null `from`: the top-left-most one.
    static UIButton* Next(const std::vector<UIButton*>& candidates, UIButton* from,
                          platform::Vector2 direction);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

  private:
    Ref<UIButton> pressing_;
    int page_ = -1;
    int screen_ = -1;
};

}  // namespace game
