/*
 * Passes the release on to the live song panel, or does nothing without one.
 */
#include "game/title/SongListCloseButton.h"

#include "game/title/SongSelec.h"
#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void SongListCloseButton::Released() {
    if (SongSelec* panel = SongSelec::Instance) panel->OnSongListClose();
}

}  // namespace game
