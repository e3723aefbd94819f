/*
 * Records the flag, then passes it to the onSetTrophyVip hook if set, otherwise to AdsManager.
 */
#include "game/progression/AdsFlags.h"

#include "game/general/AdsManager.h"

namespace game {

void AdsFlags::SetTrophyVip(bool isVip) {
    isTrophyVip = isVip;
    if (onSetTrophyVip)
        onSetTrophyVip(isVip);
    else
        AdsManager::SetTrophyVip(isVip);
}

}  // namespace game
