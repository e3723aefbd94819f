/*
 * Quits the run from the pause page: play is unfrozen first, then the run is marked as interrupted
 * and ended.
 */
#include "game/ui/GamePlayBackButton.h"

#include "game/gameplay/GameController.h"
#include "game/ui/GamePlayPauseFilter.h"
#include "platform/core/Transform.h"

namespace game {

float GamePlayBackButton::StartAnimation(float progress) {
    EaseResult r = EaseInfo(0.5f, platform::Ease::OutBack, 1.7f).GenerateValue(progress, false);
    transform()->SetLocalScale(initScale * r.value);
    return r.progress;
}

void GamePlayBackButton::Released() {
    GamePlayPauseFilter::ResumeGame();
    // Reported with the run's end: the player quit.
    GameController::isInterrupted = true;
    // Comes last, so the interrupted flag is already set when the game over runs.
    if (GameController* game = GameController::script) game->OnGameOver();
}

}  // namespace game
