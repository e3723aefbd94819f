/*
 * Turns the panel's page on release by the button's own `by`, handed on unchanged; without a panel
 * the press does nothing.
 */
#include "game/custom/MyMusicPageButton.h"

#include <algorithm>
#include <filesystem>

#include "game/custom/MyMusicPanel.h"
#include "game/music/Music.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

void MyMusicPageButton::Released() {
    if (MyMusicPanel* p = MyMusicPanel::Instance) p->TurnPage(by);
}

}  // namespace game
