#include "game/ui/TutorialBackButton.h"

#include "game/gameplay/GameController.h"
#include "game/ui/PlayFreeze.h"
#include "game/ui/UIManager.h"

namespace game {

void TutorialBackButton::ResumeGame() {
    PlayFreeze::Resume();
    UIManager::SwitchUI(0);
}

void TutorialBackButton::Released() {
    ResumeGame();
    // A run in which the tutorial was closed reports itself as interrupted at game over.
    GameController::isInterrupted = true;
}

}  // namespace game
