/*
 * Opens the song list panel through its shared instance when the button is released; while no
 * panel exists, the press does nothing.
 */
#include "game/custom/MyMusicButton.h"

#include <algorithm>
#include <filesystem>

#include "game/custom/MyMusicPanel.h"
#include "game/music/Music.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

void MyMusicButton::Released() {
    if (MyMusicPanel* p = MyMusicPanel::Instance) p->Open();
}

}  // namespace game
