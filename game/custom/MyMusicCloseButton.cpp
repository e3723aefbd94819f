/*
 * Closes the panel on release, then tells the song selection that its own list is open again; each
 * step is skipped on its own if its instance is absent.
 */
#include "game/custom/MyMusicCloseButton.h"

#include <algorithm>
#include <filesystem>

#include "game/custom/MyMusicPanel.h"
#include "game/music/Music.h"
#include "game/title/SongSelec.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

void MyMusicCloseButton::Released() {
    if (MyMusicPanel* p = MyMusicPanel::Instance) p->Close();
    if (SongSelec* songs = SongSelec::Instance) songs->OnSongListOpen();
}

}  // namespace game
