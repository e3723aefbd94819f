/*
 * Returns to page 1, the options, without touching stored data.
 */
#include "game/menu/DeleteDataNotCheckButton.h"

#include "game/ui/UIManager.h"

namespace game {

void DeleteDataNotCheckButton::Released() {
    UIManager::SwitchUI(1);
}

}  // namespace game
