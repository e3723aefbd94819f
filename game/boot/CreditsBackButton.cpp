#include "game/boot/CreditsBackButton.h"

#include "game/boot/CreditsPageController.h"
#include "game/music/Sfx.h"

namespace game {

using namespace platform;

void CreditsBackButton::Released() {
    // Not the base's release handling: leaving is all this button does.
    if (CreditsPageController* page = CreditsPageController::instance) page->isLeaving = true;
    if (Sfx::player && pressSFX) Sfx::player->PlaySFX(pressSFX);
}

}  // namespace game
