#pragma once
// Opens the page from the options, and leads back to them from it.
#include "game/menu/AudioCalibration.h"
#include "game/ui/UIButton.h"

namespace game {

class CalibrationOpenButton : public UIButton {
  public:
    int toLayer = AudioCalibration::kLayer;
    void Released() override;

  private:
    platform::Routine SwitchNextFrame();
};

}  // namespace game
