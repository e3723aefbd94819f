#pragma once
// The options page's way back to the title page. The switch waits one frame, so that the
// release that asked for it is handled in full on the page it happened on.
#include "game/ui/UIButton.h"

namespace game {

class TitleUIBackButton : public UIButton {
  public:
    float StartAnimation(float progress) override;
    void Released() override;

    // Waits one frame, then shows page `layerID` of the current screen.
    static platform::Routine SwitchNextFrame(int layerID);
};

}  // namespace game
