/*
 * Passes a release on a row to the current MyMusicPanel as a row number within the page, which
 * Pick turns into an entry index; with no panel the release does nothing.
 */
#include "game/custom/MyMusicRowButton.h"

#include <algorithm>
#include <filesystem>

#include "game/custom/MyMusicPanel.h"
#include "game/music/Music.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

void MyMusicRowButton::Released() {
    if (MyMusicPanel* p = MyMusicPanel::Instance) p->Pick(row);
}

}  // namespace game
