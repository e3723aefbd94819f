/*
 * Runs the shared button release handling first, then raises the title's leaving flags if a
 * TitleCam is registered.
 */
#include "game/boot/CreditsButton.h"

#include "game/boot/CreditsPageController.h"
#include "game/music/Sfx.h"
#include "game/title/TitleCam.h"

namespace game {

void CreditsButton::Released() {
    UIButton::Released();
    if (TitleCam* title = TitleCam::instance) {
        title->isGotoCredits = true;
        title->isStart = true;
    }
}

}  // namespace game
