#pragma once
// Closes the tutorial page and resumes play.
#include "game/ui/UIButton.h"

namespace game {

class TutorialBackButton : public UIButton {
  public:
    static void ResumeGame();
    void Released() override;
};

}  // namespace game
