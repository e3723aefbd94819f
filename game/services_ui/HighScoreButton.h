#pragma once
// The title's leaderboard button: sends the stored best score, then opens the game services'
// leaderboard (signing the player in first when needed). Its sprite follows the colour cycle
// at half opacity.
#include "game/ui/UIButton.h"

namespace game {

class HighScoreButton : public UIButton {
  public:
    Ref<platform::SpriteRenderer> spriteRenderer;

    void Released() override;
    void Awake() override;
    void Update() override;
};

// The same colouring for the leaderboard and achievements buttons: towards (colorA, 0.5) of
// the colour cycle at rate 0.9.
void FollowCycleAtHalfOpacity(platform::SpriteRenderer* renderer);

}  // namespace game
