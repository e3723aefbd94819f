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

void CreditsBackButton::Released() {
    // Not the base's release handling: leaving is all this button does.
    if (CreditsPageController* page = CreditsPageController::instance) page->isLeaving = true;
    if (Sfx::player && pressSFX) Sfx::player->PlaySFX(pressSFX);
}

}  // namespace game
