/*
 * A button that overrides only UIButton's response to the release.
 */
#pragma once
#include "game/ui/UIButton.h"

namespace game {

class CalibrationSaveButton : public UIButton {
  public:
    void Released() override;
};

}  // namespace game
