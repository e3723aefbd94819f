#include "game/boot/CreditsButton.h"

#include "game/boot/CreditsPageController.h"
#include "game/music/Sfx.h"
#include "game/title/TitleCam.h"

namespace game {

namespace {
// The title controller's leaving flags. Until its controller declares them, the request goes
// through `CreditsButton::gotoCredits` instead.
template <class Title>
bool AskTitleToLeaveForCredits(Title* title) {
    if constexpr (requires(Title & t) {
                      t.isGotoCredits = true;
                      t.isStart = true;
                  }) {
        if (!title) return false;
        title->isGotoCredits = true;
        title->isStart = true;
        return true;
    } else {
        return false;
    }
}
}  // namespace

void CreditsButton::Released() {
    UIButton::Released();
    if (!AskTitleToLeaveForCredits(TitleCam::instance.get()) && gotoCredits) gotoCredits();
}

void CreditsBackButton::Released() {
    // Not the base's release handling: leaving is all this button does.
    if (CreditsPageController* page = CreditsPageController::instance) page->isLeaving = true;
    if (Sfx::player && pressSFX) Sfx::player->PlaySFX(pressSFX);
}

}  // namespace game
