/*
 * Leaves all the work to TrophyManager and keeps no state.
 */
#include "game/menu/CheatButton.h"

#include "game/progression/TrophyManager.h"

namespace game {

void CheatButton::Released() {
    TrophyManager::UnlockNearAll();
}

}  // namespace game
