/*
 * Resumes the paused run when released, through the overlay's static ResumeGame.
 */
#include "game/ui/GamePlayResumeButton.h"

#include "game/ui/GamePlayPauseFilter.h"

namespace game {

void GamePlayResumeButton::Released() {
    GamePlayPauseFilter::ResumeGame();
}

}  // namespace game
