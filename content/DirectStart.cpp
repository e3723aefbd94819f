/*
 * On Awake, if there is an AssetHolder, wakes the controllers when the music player is still
 * inactive, then enables both players and the colour changer and sets Playable.
 */
#include "content/DirectStart.h"

#include "game/gameplay/PlayerController.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/music/Sfx.h"
#include "game/visual/ColorChanger.h"
#include "platform/core/GameObject.h"

namespace content {

using namespace game;

void DirectStart::Awake() {
    AssetHolder* holder = AssetHolder::instance;
    if (!holder) return;
    // An inactive music player is taken as the sign that the controllers still have to be woken.
    if (Music::player && !Music::player->gameObject()->activeSelf()) holder->AwakeContoller();
    if (Music::player) Music::player->SetEnabled(true);
    if (Sfx::player) Sfx::player->SetEnabled(true);
    if (ColorChanger* cc = ColorChanger::instance()) cc->SetEnabled(true);
    PlayerController::Playable = true;
}

}  // namespace content
