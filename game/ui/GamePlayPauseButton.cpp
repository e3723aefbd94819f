/*
 * Pauses the run when released, through the overlay's static PauseGame.
 */
#include "game/ui/GamePlayPauseButton.h"

#include "game/ui/GamePlayPauseFilter.h"

namespace game {

void GamePlayPauseButton::Released() {
    GamePlayPauseFilter::PauseGame();
}

}  // namespace game
