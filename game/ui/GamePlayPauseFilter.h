#pragma once
// The pause screen's full-screen overlay: pausing dims the scene while time runs down;
// touching the overlay resumes, and the overlay fades out as time speeds up again.
#include <vector>

#include "game/ui/UIButton.h"

namespace game {

class GamePlayPauseFilter : public UIButton {
  public:
    static inline Ref<GamePlayPauseFilter> instance;
    static constexpr int kPausePage = 1;  // the play screen's page that shows the pause

    Ref<platform::SpriteRenderer> filter;
    std::vector<Ref<platform::SpriteRenderer>> sprites;
    std::vector<platform::Color> spriteDefaultColor;

    static void PauseGame();
    static void ResumeGame();
    // Starts the fade sequence (the pause does it itself).
    void Play();
    platform::Routine fadeOut();

    float StartAnimation(float progress) override;
    void Released() override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
