/*
 * Opens page 2, the confirmation, on release; the start animation is UIButton's own.
 */
#include "game/menu/DeleteDataButton.h"

#include "game/ui/UIManager.h"

namespace game {

float DeleteDataButton::StartAnimation(float progress) {
    return UIButton::StartAnimation(progress);
}

void DeleteDataButton::Released() {
    UIManager::SwitchUI(2);
}

}  // namespace game
