#pragma once
// The options page's entry to erasing the saved data: it only opens the confirmation page.
#include "game/ui/UIButton.h"

namespace game {

class DeleteDataButton : public UIButton {
  public:
    float StartAnimation(float progress) override;
    void Released() override;
};

}  // namespace game
