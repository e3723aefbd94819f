#include "game/title/SongSlideButton.h"

#include "game/custom/CustomSongs.h"
#include "game/music/Music.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"

namespace game {

void SongSlideButton::SelectSong() {
    // Until the title has finished arriving, its unlock animations own the selection.
    TitleCam* cam = TitleCam::instance;
    Music* player = Music::player;
    if (!cam || !cam->isInputable || !player || (player->que == songID && !CustomSongs::IsActive()))
        return;
    CustomSongs::Deactivate();
    player->que = songID;
    if (SongSwitcher* switcher = SongSwitcher::instance) switcher->SwitchSong();
}

}  // namespace game
