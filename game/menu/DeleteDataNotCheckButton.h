#pragma once
// The confirmation page's "no": back to the options page with nothing erased.
#include "game/ui/UIButton.h"

namespace game {

class DeleteDataNotCheckButton : public UIButton {
  public:
    void Released() override;
};

}  // namespace game
