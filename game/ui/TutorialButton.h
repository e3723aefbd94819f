#pragma once
// Opens the tutorial page (with its video) and stops play while it is open.
#include "game/ui/UIButton.h"

namespace game {

class TutorialButton : public UIButton {
  public:
    static constexpr int kTutorialPage = 4;

    Ref<platform::VideoPlayer> videoPlayer;

    // Opens the tutorial page; the first ever run does it by itself.
    static void ShowTutorial();
    static void PauseGame();
    // Shown at once, with no pop-in.
    float StartAnimation(float progress) override { return 1.0f; }
    void Released() override;
};

}  // namespace game
